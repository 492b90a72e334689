// The thread policy: how many threads a run may use on the processors it
// has, and how they wait for each other (a spin, a doze, then a sleep
// until woken).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>

namespace pairscan {

// Waking a thread through the kernel costs both sides tens of
// microseconds, the more on a virtual machine, and the blocks of a large
// input (or the pages of a large report) are handed over 40 to 100
// microseconds apart. So a wait first spins for a few times that, and
// mostly ends with neither side in the kernel; only a wait on a slow input,
// an idle side or a busy machine goes on to sleep.
constexpr std::chrono::microseconds kSpinBeforeSleep{300};
// How often a dozing wait looks again.
constexpr std::chrono::microseconds kDozeStep{50};
// A wait that neither spins nor dozes.
constexpr std::chrono::microseconds kNoWait{0};

// The most workers that read ahead: more would only wait for the reads,
// which are made one after another.
constexpr size_t kMaxReadAheadWorkers = 6;

// The threads a run uses beside the checking thread.
struct ThreadBudget {
  size_t workers = 0;   // that read ahead
  bool writer = false;  // a thread that formats the report
  bool spin = false;    // whether a wait spins before it sleeps
};

// One processor is the checking thread's; each one beyond it, up to the
// most workers, reads ahead, and one more beyond those formats the report.
// No thread waits for one that shares its processor, so all may spin.
constexpr ThreadBudget budget_for(unsigned processors) {
  if (processors <= 1) return {};
  const size_t workers =
      processors - 1 < kMaxReadAheadWorkers ? processors - 1 : kMaxReadAheadWorkers;
  return {workers, processors > workers + 1, true};
}

// The budget of this process, worked out once.
const ThreadBudget& thread_budget();

// The processors this process may run on: those of its affinity mask, and
// no more than a CPU quota of its control groups gives it.
unsigned usable_processors();

// The processors a quota gives, rounded up: from cgroup v2's cpu.max
// ("200000 100000", or "max 100000" for none) or from cgroup v1's
// cpu.cfs_quota_us and cpu.cfs_period_us (a quota of -1 for none).
std::optional<unsigned> processors_of_cpu_max(std::string_view cpu_max);
std::optional<unsigned> processors_of_cfs(std::string_view quota, std::string_view period);

inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// A value below 2^31 that one thread sets and others wait for. A waiter
// about to sleep marks the word, so that setting it enters the kernel only
// when someone sleeps.
class WaitWord {
 public:
  static constexpr uint32_t kValueMask = ~(uint32_t{1} << 31);

  struct Seen {
    uint32_t value;
    bool outlasted_spin;  // it slept, or others ran in its place
  };

  explicit WaitWord(uint32_t value = 0) : word_(value) {}

  uint32_t load() const { return word_.load(std::memory_order_acquire) & kValueMask; }
  // Publishes value (release) and wakes whoever sleeps on the word.
  void set(uint32_t value) {
    if ((word_.exchange(value, std::memory_order_release) & kSleeper) != 0) wake();
  }

  // Waits until done accepts the value (acquire) and returns it; spins for
  // up to spin first, then dozes for up to doze. The spin lets whatever
  // else waits for its processor go first: the threads of a run often
  // share one, and the thread waited for may be the one held back.
  template <typename Done>
  Seen wait_until(std::chrono::microseconds spin, std::chrono::microseconds doze, Done done) {
    uint32_t seen = load();
    if (done(seen)) return {seen, false};
    if (spin.count() != 0) {
      const auto give_up_at = std::chrono::steady_clock::now() + spin;
      for (;;) {
        for (int check = 0; check < 64; ++check) {
          pause_briefly();
          seen = load();
          if (done(seen)) return {seen, false};
        }
        if (std::chrono::steady_clock::now() >= give_up_at) break;
        std::this_thread::yield();
        // On a busy machine a yield can last a slice of another program,
        // many blocks' time: no short wait, whatever it ends with.
        if (std::chrono::steady_clock::now() >= give_up_at) break;
      }
    }
    if (doze.count() != 0) {
      const auto give_up_at = std::chrono::steady_clock::now() + doze;
      do {
        std::this_thread::sleep_for(kDozeStep);
        seen = load();
        if (done(seen)) return {seen, true};
      } while (std::chrono::steady_clock::now() < give_up_at);
    }
    for (;;) {
      uint32_t word = word_.load(std::memory_order_acquire);
      if (done(word & kValueMask)) return {word & kValueMask, true};
      if ((word & kSleeper) == 0 &&
          !word_.compare_exchange_weak(word, word | kSleeper, std::memory_order_acquire)) {
        continue;
      }
      sleep_while(word | kSleeper);
    }
  }

 private:
  static constexpr uint32_t kSleeper = ~kValueMask;

  // Sleeps while the word holds word; may return early.
  void sleep_while(uint32_t word);
  void wake();

  std::atomic<uint32_t> word_;
};

}  // namespace pairscan
