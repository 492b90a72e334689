#include "output.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "records.hpp"

namespace pairscan {

namespace {

// The eight digits of value (below 10^8, leading zeros included), as the
// bytes of a little-endian word: the first digit in the lowest byte. Both
// halves of four digits are split at once, then each of their two-digit
// parts: the products of a lane stay below the next lane.
uint64_t eight_digits(uint64_t value) {
  const uint64_t fours = value / 10000 | value % 10000 << 32;
  // x / 100 is x * 10486 >> 20 for x below 10^4, x / 10 is x * 103 >> 10
  // for x below 100.
  const uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007f0000007fu;
  const uint64_t twos = (fours - 100 * hundreds) << 16 | hundreds;
  const uint64_t tens = (twos * 103 >> 10) & 0x000f000f000f000fu;
  const uint64_t ones = twos - 10 * tens;
  return (tens | ones << 8) + 0x3030303030303030u;
}

void store_word(uint64_t bytes, char* out) {
  for (int k = 0; k < 8; ++k) out[k] = static_cast<char>(bytes >> (8 * k));
}

// Writes value (below 10^4) without leading zeros, and scratch up to 4
// bytes; returns the digit count. Columns and short distances are mostly
// this small: two digit pairs from a table, with no branch.
size_t put_up_to_four(uint64_t value, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const uint64_t high = value / 100, low = value % 100;
  const auto pair = [](uint64_t two) {
    return static_cast<uint64_t>(static_cast<unsigned char>(kPairs[2 * two])) |
           static_cast<uint64_t>(static_cast<unsigned char>(kPairs[2 * two + 1])) << 8;
  };
  const size_t digits = 1 + size_t{value >= 10} + size_t{value >= 100} + size_t{value >= 1000};
  const uint64_t text = (pair(high) | pair(low) << 16) >> (8 * (4 - digits));
  for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(text >> (8 * k));
  return digits;
}

// Writes value (below 10^8) without leading zeros, and scratch up to 8
// bytes; returns the digit count.
size_t put_up_to_eight(uint64_t value, char* out) {
  // The count comes from the bit length times log10(2), about 1233 / 4096:
  // that is the count or one short of it, as the power of ten there tells.
  // Zero has one digit, as one has; setting the low bit changes no count.
  static constexpr uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};
  const uint64_t nonzero = value | 1;
  const auto bit_length = static_cast<size_t>(64 - __builtin_clzll(nonzero));
  const size_t estimate = bit_length * 1233 >> 12;
  const size_t digits = estimate + (nonzero >= kPowersOfTen[estimate] ? 1 : 0);
  store_word(eight_digits(value) >> (8 * (8 - digits)), out);
  return digits;
}

}  // namespace

size_t format_decimal(int64_t value, char* out) {
  // Work on the magnitude as unsigned, so the most negative value has one.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* p = out;
  if (value < 0) *p++ = '-';
  constexpr uint64_t kTenToEight = 100000000;
  if (magnitude < 10000) return static_cast<size_t>(p - out) + put_up_to_four(magnitude, p);
  if (magnitude < kTenToEight) return static_cast<size_t>(p - out) + put_up_to_eight(magnitude, p);
  // Below 10^16 the digits before the last eight are up to eight more,
  // mostly up to four (offsets below a terabyte); above, up to three
  // before sixteen (an int64_t has at most 19).
  uint64_t low_eight = magnitude % kTenToEight;
  magnitude /= kTenToEight;
  uint64_t middle_eight = 0;
  const bool sixteen = magnitude >= kTenToEight;
  if (sixteen) {
    middle_eight = magnitude % kTenToEight;
    magnitude /= kTenToEight;
  }
  p += magnitude < 10000 ? put_up_to_four(magnitude, p) : put_up_to_eight(magnitude, p);
  if (sixteen) {
    store_word(eight_digits(middle_eight), p);
    p += 8;
  }
  store_word(eight_digits(low_eight), p);
  return static_cast<size_t>(p + 8 - out);
}

void OutputStream::put_decimal(int64_t value) {
  write_in_place(kMaxDecimalLength, [value](char* out) { return format_decimal(value, out); });
}

void OutputStream::spill() {
  if (length_ == 0) return;
  emit(buffer_.data(), length_);
  length_ = 0;
}

void OutputStream::flush() {
  spill();
  if (sink_ != nullptr) sink_->drain();
}

bool OutputStream::failed() const {
  return sink_ != nullptr ? sink_->destination().failed() : failed_;
}

std::string_view OutputStream::failed_name() const {
  return sink_ != nullptr ? sink_->destination().failed_name() : failed_name_;
}

void OutputStream::write_slow(std::string_view text) {
  spill();
  if (text.size() >= kBufferSize) {
    emit(text.data(), text.size());
    return;
  }
  std::char_traits<char>::copy(buffer_.data(), text.data(), text.size());
  length_ = text.size();
}

OutputStream::Mark OutputStream::mark() {
  if (sink_ == nullptr) return {passed_on_, length_, {}};
  spill();
  return {passed_on_, 0, sink_->mark()};
}

bool OutputStream::take_back_to(const Mark& mark) {
  if (mark.passed_on != passed_on_ || mark.length > length_) return false;
  if (sink_ != nullptr && !sink_->take_back_to(mark.sink)) return false;
  length_ = mark.length;
  return true;
}

void OutputStream::emit(const char* data, size_t size) {
  if (sink_ != nullptr) {
    sink_->add_text(data, size);
    return;
  }
  ++passed_on_;
  if (capture_ != nullptr) {
    capture_->append(data, size);
    return;
  }
  // What cannot be written is dropped; the run goes on and reports the
  // failure when it ends.
  if (closed_) {
    note_failure();
    return;
  }
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A descriptor left non-blocking, as a terminal or pipe shared with
    // another program may be, takes the rest once it has room.
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_writable()) {
      continue;
    }
    if (written <= 0) {
      note_failure();
      return;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void OutputStream::note_failure() {
  if (!failed_) failed_name_ = name_;
  failed_ = true;
}

bool OutputStream::wait_until_writable() const {
  pollfd writable{fd_, POLLOUT, 0};
  for (;;) {
    const int ready = ::poll(&writable, 1, -1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

void OutputStream::reopen(int new_fd, std::string_view name) {
  flush();
  closed_ = false;
  if (sink_ != nullptr) {
    // The writer's destination writes to the same descriptor.
    sink_->destination().reopen(new_fd, name);
    name_ = name;
    return;
  }
  if (capture_ == nullptr && new_fd != fd_) {
    ::dup2(new_fd, fd_);
  }
  if (new_fd != fd_) ::close(new_fd);
  name_ = name;
}

}  // namespace pairscan
