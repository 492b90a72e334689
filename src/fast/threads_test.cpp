#include "fast/threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace pairscan {
namespace {

TEST(ThreadBudget, FollowsTheProcessors) {
  struct Case {
    unsigned processors;
    size_t workers;
    bool writer;
    bool spin;
  };
  const Case cases[] = {
      // One processor is the checking thread's alone.
      {0, 0, false, false},
      {1, 0, false, false},
      // Each one beyond it reads ahead, up to the most workers.
      {2, 1, false, true},
      {3, 2, false, true},
      {7, 6, false, true},
      // Then one formats the report.
      {8, 6, true, true},
      {15, 6, true, true},
      {1024, 6, true, true},
  };
  for (const Case& c : cases) {
    const ThreadBudget budget = budget_for(c.processors);
    EXPECT_EQ(budget.workers, c.workers) << c.processors << " processors";
    EXPECT_EQ(budget.writer, c.writer) << c.processors << " processors";
    EXPECT_EQ(budget.spin, c.spin) << c.processors << " processors";
    EXPECT_LE(budget.workers + (budget.writer ? 1 : 0) + 1, std::max(c.processors, 1u));
  }
}

TEST(ThreadBudget, ThisProcessFitsItsProcessors) {
  const ThreadBudget& budget = thread_budget();
  EXPECT_EQ(budget.workers, budget_for(usable_processors()).workers);
  EXPECT_GE(usable_processors(), 1u);
  EXPECT_LE(usable_processors(), std::max(std::thread::hardware_concurrency(), 1u));
}

TEST(CpuQuota, CgroupV2CpuMax) {
  const std::pair<std::string_view, std::optional<unsigned>> cases[] = {
      {"max 100000\n", std::nullopt}, {"100000 100000\n", 1},
      {"150000 100000\n", 2},  // a part of a processor counts as one
      {"50000 100000\n", 1},          {"1000 100000\n", 1},
      {"400000 100000", 4},           {"", std::nullopt},
      {"100000", std::nullopt},       {"abc 100000\n", std::nullopt},
      {"0 100000\n", std::nullopt},
  };
  for (const auto& [text, processors] : cases) {
    EXPECT_EQ(processors_of_cpu_max(text), processors) << '"' << text << '"';
  }
}

TEST(CpuQuota, CgroupV1Cfs) {
  struct Case {
    std::string_view quota, period;
    std::optional<unsigned> processors;
  };
  const Case cases[] = {
      {"-1\n", "100000\n", std::nullopt}, {"100000\n", "100000\n", 1},
      {"250000\n", "100000\n", 3},        {"20000\n", "100000\n", 1},
      {"", "100000\n", std::nullopt},  // the file could not be read
      {"100000\n", "", std::nullopt},     {"100000\n", "0\n", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(processors_of_cfs(c.quota, c.period), c.processors) << c.quota << " / " << c.period;
  }
}

// Each side waits for the other's value in turn, once with spinning and
// dozing and once sleeping at once: every value is seen, in order, and no
// wake-up is lost.
TEST(WaitWord, HandsValuesBackAndForth) {
  for (const auto spin : {kSpinBeforeSleep, kNoWait}) {
    WaitWord word(0);
    constexpr uint32_t kRounds = 20000;
    std::thread other([&] {
      for (uint32_t n = 1; n < kRounds; n += 2) {
        word.wait_until(spin, spin, [n](uint32_t v) { return v == n; });
        word.set(n + 1);
      }
    });
    for (uint32_t n = 0; n < kRounds; n += 2) {
      EXPECT_EQ(word.wait_until(spin, kNoWait, [n](uint32_t v) { return v == n; }).value, n);
      word.set(n + 1);
    }
    other.join();
    EXPECT_EQ(word.load(), kRounds);
  }
}

// Several sleepers on one word are all woken by one value.
TEST(WaitWord, WakesEverySleeper) {
  WaitWord word(0);
  std::atomic<int> woken{0};
  std::vector<std::thread> sleepers;
  for (int k = 0; k < 4; ++k) {
    sleepers.emplace_back([&] {
      word.wait_until(kNoWait, kNoWait, [](uint32_t v) { return v == 7; });
      woken.fetch_add(1);
    });
  }
  word.set(3);  // not what they wait for
  word.set(7);
  for (std::thread& sleeper : sleepers) sleeper.join();
  EXPECT_EQ(woken.load(), 4);
  EXPECT_EQ(word.load(), 7u);
}

TEST(WaitWord, ValuesKeepTheirBits) {
  WaitWord word(WaitWord::kValueMask);
  EXPECT_EQ(word.load(), WaitWord::kValueMask);
  EXPECT_FALSE(
      word.wait_until(kSpinBeforeSleep, kNoWait, [](uint32_t v) { return v != 0; }).outlasted_spin);
  word.set(0);
  EXPECT_EQ(word.load(), 0u);
}

}  // namespace
}  // namespace pairscan
