#include "output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>

namespace pairscan {
namespace {

// Digits are written straight to their places, eight at a time, so the
// length must be right at every power of ten and at both ends of the range,
// and nothing may be written past the room of kMaxDecimalLength bytes.
TEST(Output, FormatDecimalAtEveryLength) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {9, "9"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {1023, "1023"},
      {-1, "-1"},
      {-100, "-100"},
      {4294967296, "4294967296"},
      {999999999999999999, "999999999999999999"},
      {1000000000000000000, "1000000000000000000"},
      {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    char text[kMaxDecimalLength + 1] = {};
    const size_t length = format_decimal(c.value, text);
    EXPECT_EQ(std::string(text, length), c.text);
    EXPECT_EQ(text[kMaxDecimalLength], '\0') << c.text;
  }
  // The digit count changes at each power of ten and, in the bit length,
  // at each power of two.
  for (int64_t power = 1; power <= std::numeric_limits<int64_t>::max() / 10; power *= 10) {
    for (const int64_t value :
         {power - 1, power, power * 10 - 1, -power, -(power - 1), power * 10 - power / 2 - 1}) {
      char text[kMaxDecimalLength + 1] = {};
      EXPECT_EQ(std::string(text, format_decimal(value, text)), std::to_string(value));
      EXPECT_EQ(text[kMaxDecimalLength], '\0') << value;
    }
  }
  for (int shift = 0; shift < 63; ++shift) {
    for (const int64_t value : {(int64_t{1} << shift) - 1, int64_t{1} << shift}) {
      char text[kMaxDecimalLength + 1] = {};
      EXPECT_EQ(std::string(text, format_decimal(value, text)), std::to_string(value));
    }
  }
}

// A write in place that does not fit what is left flushes first.
TEST(Output, WriteInPlaceFlushesWhenFull) {
  std::string captured;
  {
    OutputStream out(&captured);
    const std::string filler(OutputStream::kBufferSize - 3, 'x');
    out.write(filler);
    out.put_decimal(-123456);
    out.put('\n');
  }
  EXPECT_EQ(captured.size(), OutputStream::kBufferSize - 3 + 8);
  EXPECT_EQ(captured.substr(captured.size() - 8), "-123456\n");
}

// A non-blocking descriptor that is full takes the rest once its reader
// makes room: nothing is lost and nothing fails.
TEST(Output, NonBlockingPipeLosesNothing) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  // A pipe of one page fills at once.
  ASSERT_GT(::fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
  std::string text;
  for (int line = 0; text.size() < 4 * OutputStream::kBufferSize; ++line) {
    text += "line " + std::to_string(line) + "\n";
  }
  std::string received;
  std::thread slow_reader([&received, &ends] {
    // Nothing is read until the pipe takes no more, so the writer finds it
    // full.
    pollfd writable{ends[1], POLLOUT, 0};
    while (::poll(&writable, 1, 0) == 1) std::this_thread::yield();
    char block[1000];
    ssize_t got;
    while ((got = ::read(ends[0], block, sizeof block)) > 0) {
      received.append(block, static_cast<size_t>(got));
    }
  });
  {
    OutputStream out(ends[1], "pipe");
    // In pieces that go through the buffer, and in one that does not.
    out.write(std::string_view(text).substr(0, 100));
    out.write(std::string_view(text).substr(100, 2 * OutputStream::kBufferSize));
    out.write(std::string_view(text).substr(100 + 2 * OutputStream::kBufferSize));
    out.flush();
    EXPECT_FALSE(out.failed());
  }
  ::close(ends[1]);
  slow_reader.join();
  ::close(ends[0]);
  EXPECT_EQ(received.size(), text.size());
  EXPECT_TRUE(received == text);
}

// A stream takes back what came after a mark while it holds all of it.
TEST(Output, TakesBackWhatItStillHolds) {
  std::string captured;
  OutputStream out(&captured);
  out.write("a\n");
  const OutputStream::Mark mark = out.mark();
  out.write("b\n");
  EXPECT_TRUE(out.take_back_to(mark));
  out.write("c\n");
  const OutputStream::Mark before_spill = out.mark();
  out.write(std::string(OutputStream::kBufferSize, 'x'));
  EXPECT_FALSE(out.take_back_to(before_spill));
  out.flush();
  EXPECT_EQ(captured, "a\nc\n" + std::string(OutputStream::kBufferSize, 'x'));
}

}  // namespace
}  // namespace pairscan
