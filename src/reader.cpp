#include "reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pairscan {

void Reader::attach_fd(int fd) {
  fd_ = fd;
  memory_ = nullptr;
  memory_left_ = 0;
  next_ = end_ = buffer_.data();
  at_end_ = false;
}

void Reader::attach_memory(const uint8_t* data, size_t size) {
  fd_ = -1;
  memory_ = data;
  memory_left_ = size;
  next_ = end_ = buffer_.data();
  at_end_ = false;
}

void Reader::set_read_size(size_t size) { read_size_ = std::clamp<size_t>(size, 1, kBufferSize); }

bool Reader::refill() {
  if (at_end_) return false;
  ssize_t got;
  if (fd_ >= 0) {
    do {
      got = ::read(fd_, buffer_.data(), read_size_);
    } while (got < 0 && errno == EINTR);
  } else {
    got = static_cast<ssize_t>(std::min(memory_left_, read_size_));
    if (got > 0) std::memcpy(buffer_.data(), memory_, static_cast<size_t>(got));
    memory_ += got;
    memory_left_ -= static_cast<size_t>(got);
  }
  if (got <= 0) {
    // End of input is sticky: every later read yields it again.
    at_end_ = true;
    next_ = end_ = buffer_.data();
    if (got < 0) events_.on_read_failure(errno);
    return false;
  }
  next_ = buffer_.data();
  end_ = buffer_.data() + got;
  if (classes_ != nullptr) {
    classify_(buffer_.data(), static_cast<size_t>(got), *classes_, special_bits_.data());
  }
  return true;
}

int Reader::read_raw_char() {
  if (next_ == end_ && !refill()) return kEndOfInput;
  const int c = *next_++;
  if (c != '\r') return c;
  // A carriage return, alone or before a line feed, ends one line.
  if (next_ == end_ && !refill()) return '\n';
  if (*next_ == '\n') ++next_;
  return '\n';
}

int Reader::history_back() {
  const int c = history_[history_index_];
  history_index_ = (history_index_ + kHistoryCapacity - 1) % kHistoryCapacity;
  return c;
}

int Reader::history_before_last() {
  const int newest = history_back();
  const int before = history_back();
  history_append(before);
  history_append(newest);
  return before;
}

int Reader::unget_char(int c) {
  if (c == kEndOfInput) return c;
  if (pushback_count_ >= kPushbackCapacity) {
    // The character is lost; the position keeps counting it.
    if (!pushback_warned_) {
      pushback_warned_ = true;
      events_.on_pushback_overflow();
    }
    return c;
  }
  pushback_[pushback_count_++] = static_cast<int16_t>(c);
  cur_char = prev_char;
  history_back();
  prev_char = static_cast<int16_t>(history_before_last());
  --position.offset;
  if (c == '\n' || c == '\t') {
    position.column = column_before_[column_index_];
    column_index_ = (column_index_ + kPushbackCapacity - 1) % kPushbackCapacity;
    if (c == '\n') --position.line;
  } else {
    --position.column;
  }
  position.delimiter = static_cast<int16_t>(c);
  pushback_warned_ = false;
  return c;
}

void Reader::reset_history() {
  prev_char = cur_char = '\n';
  history_.fill('\n');
  history_index_ = 0;
}

void Reader::reset_position() { position = Position{0, 0, 1, 0}; }

bool Reader::next_line_not_blank() {
  if (classes_ == nullptr || pushback_count_ != 0) return false;
  const auto from = static_cast<size_t>(next_ - buffer_.data());
  const auto end = static_cast<size_t>(end_ - buffer_.data());
  const size_t j = skip_blanks(buffer_.data(), from, end);
  if (j == end || buffer_[j] == '\n' || buffer_[j] == '\r' || j - from >= kPushbackCapacity) {
    return false;
  }
  pushback_warned_ = false;
  return true;
}

void Reader::set_classifier(const ByteClassTable* classes, ClassifyFn classify) {
  classes_ = classes;
  classify_ = classify;
}

}  // namespace pairscan
