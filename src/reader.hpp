// The character reader: delivers the bytes of one input as characters, folds
// every line end into a line feed, lets handlers look ahead by pushing
// characters back, and keeps the source position of the last character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "byte_class.hpp"

namespace pairscan {

constexpr int kEndOfInput = -1;

struct Position {
  int64_t offset = 0;  // ordinal of the character in the input, from 1
  int64_t column = 0;  // 0 for a line feed and before the first character
  int64_t line = 1;    // a line feed belongs to the line that it opens
  int16_t delimiter = 0;
};

// What the reader tells its owner about; both are rare, so a virtual call
// costs nothing on the per-character path.
class ReaderEvents {
 public:
  virtual void on_read_failure(int error_number) = 0;
  virtual void on_pushback_overflow() = 0;

 protected:
  ~ReaderEvents() = default;
};

class Reader {
 public:
  static constexpr uint16_t kPushbackCapacity = 2048;
  static constexpr uint16_t kHistoryCapacity = 2048;
  static constexpr size_t kBufferSize = size_t{1} << 17;
  // Vector kernels load whole blocks, so the buffer is padded past its end.
  static constexpr size_t kBufferPadding = 64;

  explicit Reader(ReaderEvents& events) : events_(events) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Starts a new input read from a file descriptor, or from memory.
  void attach_fd(int fd);
  void attach_memory(const uint8_t* data, size_t size);
  // Largest number of bytes taken from the source at once (tests use small
  // values to put chunk boundaries everywhere).
  void set_read_size(size_t size);
  // With lookahead_in_buffer, a peek at a byte already buffered leaves it in
  // the buffer instead of moving it to the pushback stack. The two are
  // indistinguishable to every caller; the buffered form keeps the bulk skip
  // going.
  void set_lookahead_in_buffer(bool enabled) { lookahead_in_buffer_ = enabled; }

  int get_char();
  int unget_char(int c);
  int peek_char();
  void reset_history();
  void reset_position();

  // Delivers, in one step, the run of bytes before the next byte that
  // `classes` marks as special, exactly as that many get_char calls would.
  // Does nothing while characters are pushed back.
  void skip_plain_run(const ByteClassTable& classes, FindSpecialFn find);

  int16_t cur_char = '\n';
  int16_t prev_char = '\n';
  Position position;

  uint16_t pushback_count() const { return pushback_count_; }

 private:
  int read_raw_char();
  bool refill();
  void advance_position(int c);
  void history_append(int c);
  int history_back();
  int history_before_last();

  ReaderEvents& events_;

  // Input buffer: [next_, end_) is what is read but not yet delivered.
  alignas(64) std::array<uint8_t, kBufferSize + kBufferPadding> buffer_{};
  const uint8_t* next_ = buffer_.data();
  const uint8_t* end_ = buffer_.data();
  int fd_ = -1;
  const uint8_t* memory_ = nullptr;
  size_t memory_left_ = 0;
  size_t read_size_ = kBufferSize;
  bool at_end_ = true;
  bool lookahead_in_buffer_ = false;

  std::array<int16_t, kPushbackCapacity> pushback_{};
  uint16_t pushback_count_ = 0;
  bool pushback_warned_ = false;

  // The characters delivered, newest at history_index_, end of input
  // included; unget_char takes the character before the new current one
  // from here.
  std::array<int16_t, kHistoryCapacity> history_{};
  uint16_t history_index_ = 0;

  // The column held before each delivered character (end of input has
  // none), newest at column_index_: unget_char restores it, so a
  // character read again gets the very position of its first reading,
  // tabs included.
  std::array<int64_t, kPushbackCapacity> column_before_{};
  uint16_t column_index_ = 0;
};

inline void Reader::advance_position(int c) {
  if (c == '\n') {
    position.column = 0;
    ++position.line;
  } else if (c == '\t') {
    // A tab moves to the next multiple of 8; one at a multiple of 8 takes
    // no width.
    position.column = (position.column + 7) & ~int64_t{7};
  } else {
    ++position.column;
  }
  ++position.offset;
  position.delimiter = static_cast<int16_t>(c);
}

inline void Reader::history_append(int c) {
  history_index_ = (history_index_ + 1) % kHistoryCapacity;
  history_[history_index_] = static_cast<int16_t>(c);
}

inline int Reader::get_char() {
  prev_char = cur_char;
  int c;
  if (pushback_count_ > 0) {
    c = pushback_[--pushback_count_];
  } else if (next_ < end_ && *next_ != '\r') {
    c = *next_++;
  } else {
    c = read_raw_char();
  }
  cur_char = static_cast<int16_t>(c);
  if (c != kEndOfInput) {
    column_index_ = (column_index_ + 1) % kPushbackCapacity;
    column_before_[column_index_] = position.column;
    advance_position(c);
  }
  history_append(c);
  return c;
}

inline int Reader::peek_char() {
  if (lookahead_in_buffer_ && pushback_count_ == 0 && next_ < end_ && *next_ != '\r') {
    // Same outcome as get_char followed by an accepted unget_char.
    pushback_warned_ = false;
    return *next_;
  }
  return unget_char(get_char());
}

}  // namespace pairscan
