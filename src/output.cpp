#include "output.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace pairscan {

size_t format_decimal(int64_t value, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // Work on the magnitude as unsigned, so the most negative value has one.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // The digits go straight to their places, from the last one back. Their
  // count comes from the bit length times log10(2), about 1233 / 4096: that
  // is the count or one short of it, as the power of ten there tells.
  static constexpr auto kPowersOfTen = [] {
    std::array<uint64_t, 20> powers{};
    uint64_t power = 1;
    for (uint64_t& entry : powers) {
      entry = power;
      power *= 10;
    }
    return powers;
  }();
  // Zero has one digit, as one has; setting the low bit changes no count.
  const uint64_t nonzero = magnitude | 1;
  const auto bit_length = static_cast<size_t>(64 - __builtin_clzll(nonzero));
  const size_t estimate = bit_length * 1233 >> 12;
  const size_t digits = estimate + (nonzero >= kPowersOfTen[estimate] ? 1 : 0);
  const size_t length = digits + (value < 0 ? 1 : 0);
  char* p = out + length;
  while (magnitude >= 100) {
    const auto pair = static_cast<size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  if (magnitude >= 10) {
    const auto pair = static_cast<size_t>(magnitude) * 2;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--p = '-';
  return length;
}

void OutputStream::put_decimal(int64_t value) {
  write_in_place(kMaxDecimalLength, [value](char* out) { return format_decimal(value, out); });
}

void OutputStream::flush() {
  if (length_ == 0) return;
  emit(buffer_.data(), length_);
  length_ = 0;
}

void OutputStream::write_slow(std::string_view text) {
  flush();
  if (text.size() >= kBufferSize) {
    emit(text.data(), text.size());
    return;
  }
  std::char_traits<char>::copy(buffer_.data(), text.data(), text.size());
  length_ = text.size();
}

void OutputStream::emit(const char* data, size_t size) {
  if (capture_ != nullptr) {
    capture_->append(data, size);
    return;
  }
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // What cannot be written is dropped; the run goes on and reports the
      // failure when it ends.
      if (!failed_) failed_name_ = name_;
      failed_ = true;
      return;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void OutputStream::reopen(int new_fd, std::string_view name) {
  flush();
  if (capture_ == nullptr && new_fd != fd_) {
    ::dup2(new_fd, fd_);
  }
  if (new_fd != fd_) ::close(new_fd);
  name_ = name;
}

}  // namespace pairscan
