// The character reader: delivers the bytes of one input as characters, folds
// every line end into a line feed, lets handlers look ahead by pushing
// characters back, and keeps the source position of the last character.
#pragma once

#include <array>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_class.hpp"
#include "read_ahead.hpp"

namespace pairscan {

constexpr int kEndOfInput = -1;

// The index of the first byte at or after from, before end, that is no
// space or tab; end when there is none. Eight bytes are looked at at once,
// so the bytes up to 8 past end must be readable (the input buffer is
// padded); what lies past end does not count.
inline size_t skip_blanks(const uint8_t* data, size_t from, size_t end) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kLow7 = 0x7f * kOnes;
  // The top bit of each byte of x that is not 0, without carries between
  // bytes.
  const auto nonzero_bytes = [](uint64_t x) { return (((x & kLow7) + kLow7) | x) & ~kLow7; };
  for (size_t j = from; j < end; j += 8) {
    uint64_t eight;
    std::memcpy(&eight, data + j, 8);
    const uint64_t not_blank =
        nonzero_bytes(eight ^ (' ' * kOnes)) & nonzero_bytes(eight ^ ('\t' * kOnes));
    if (not_blank != 0) {
      // The lowest byte of a little-endian word comes first.
      uint64_t first = not_blank;
      if constexpr (std::endian::native == std::endian::big) first = __builtin_bswap64(first);
      const size_t at = j + static_cast<size_t>(__builtin_ctzll(first)) / 8;
      return at < end ? at : end;
    }
  }
  return end;
}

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
  static constexpr uint16_t kHistoryCapacity = 2048;  // both powers of two
  // With its bit maps a block takes about 2.2 times its size. Six blocks
  // of 96 KiB read ahead give each worker more time for its block than
  // four of 128 KiB, in about the same memory.
  static constexpr size_t kBufferSize = size_t{96} << 10;
  static_assert(kBufferSize % 64 == 0, "the bit maps cover whole words");
  // Vector kernels load whole blocks, so the buffer is padded past its end.
  static constexpr size_t kBufferPadding = kClassifyPadding;
  // A read of this many bytes or more from a file or pipe starts reading
  // ahead.
  static constexpr size_t kReadAheadFrom = kBufferSize / 2;

  explicit Reader(ReaderEvents& events) : events_(events) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Starts a new input read from a file descriptor, or from memory.
  void attach_fd(int fd);
  void attach_memory(const uint8_t* data, size_t size);
  // Largest number of bytes taken from the source at once (tests use small
  // values to put chunk boundaries everywhere).
  void set_read_size(size_t size);
  int get_char();
  int unget_char(int c);
  int peek_char();
  void reset_history();
  void reset_position();

  // Fast reading: at every refill the reader marks the bytes that the scan
  // loop must see one by one, and a peek at a byte already buffered leaves
  // it in the buffer instead of moving it to the pushback stack (the two
  // are indistinguishable to every caller, and the buffered form lets the
  // fast lane go on in place). A null table selects plain reading.
  void set_classifier(const ByteClassTable* classes, ClassifyFn classify);
  // With tabs_take_one a tab moves the column by one, as it does in
  // editors; else to the next multiple of 8, with no width at one.
  void set_column_rule(bool tabs_take_one) { tabs_take_one_ = tabs_take_one; }
  // The columns that the tabs beginning the current line take: where tabs
  // take one column, their number; else 0, since such tabs take no width.
  // A character with nothing but tabs before it on its line is in column 1
  // plus these, or below it after tabs were given back (which leave the
  // count, as they come again before anything else of the line).
  int64_t leading_tab_columns() const { return leading_tab_columns_; }
  // Where tabs take one column, deliveries in place leave the count of the
  // tabs that begin the line behind: the caller takes a mark before them
  // and brings the count up to date with it after them.
  struct Mark {
    const uint8_t* next;
    int64_t column;
  };
  Mark mark() const { return {next_, position.column}; }
  void count_leading_tabs(const Mark& before);

  // True when the buffer shows that the line after the line feed just
  // delivered starts with fewer than 2048 blanks and then a character that
  // is no line end: the blank-line detector's outcome is then that of
  // reading them and pushing them back. False when that is not so, or not
  // known without reading on.
  bool next_line_not_blank();

  // The buffered bytes not yet delivered, data[next, end), with their
  // classification; available in fast reading while nothing is pushed back.
  struct Window {
    const uint8_t* data;
    size_t next;
    size_t end;
    // The bytes to look at, every line feed, where each line's columns
    // count from, and the double quotes counted instead (see ClassBits).
    const uint64_t* settled;
    const uint64_t* line_feeds;
    const uint64_t* line_origins;
    const uint64_t* quotes;
    const uint32_t* quotes_before;
    // The bracket pairs that the lane may pass over (see pair_brackets).
    std::array<const uint64_t*, kPairLevels> paired;
    const uint64_t* inside;
    PairDepth pair_depth;
  };
  bool window(Window& window) const;
  // Delivers data[next, stop) of the window at once, as that many get_char
  // calls would; the caller has worked out the position of the last of them
  // (no carriage return is among them).
  void deliver_in_place(size_t stop, const Position& last);

  int16_t cur_char = '\n';
  int16_t prev_char = '\n';
  Position position;

  uint16_t pushback_count() const { return pushback_count_; }

 private:
  int read_raw_char();
  bool refill();
  // Takes note of a block read ahead that the checker asked for at asked
  // and got at got.
  void note_hand_over(std::chrono::steady_clock::time_point asked,
                      std::chrono::steady_clock::time_point got);
  void judged_from_now();
  void stop_reading_ahead();
  void advance_position(int c);
  void history_append(int c);
  int history_back();
  int history_before_last();

  ReaderEvents& events_;

  // An input buffer and the classification of its bytes (bit i: byte i
  // needs the scan loop under classes_).
  struct Block {
    // Left uninitialised, so that a small input touches only the pages it
    // uses: every read zeroes the padding after what it read, and the bits
    // are written before they are read.
    alignas(64) std::array<uint8_t, kBufferSize + kBufferPadding> bytes;
    std::array<uint64_t, kBufferSize / 64 + 1> settled;
    std::array<uint64_t, kBufferSize / 64 + 1> line_feeds;
    std::array<uint64_t, kBufferSize / 64 + 1> line_origins;
    std::array<uint64_t, kBufferSize / 64 + 1> quotes;
    std::array<uint32_t, kBufferSize / 64 + 1> quotes_before;
    std::array<std::array<uint64_t, kBufferSize / 64 + 1>, kPairLevels> paired;
    std::array<uint64_t, kBufferSize / 64 + 1> inside;
    PairDepth pair_depth;

    ClassBits class_bits() { return {settled.data(), line_feeds.data(), line_origins.data()}; }
    PairBits pair_bits() {
      PairBits bits{{}, inside.data(), &pair_depth, quotes.data(), quotes_before.data()};
      for (size_t level = 0; level < kPairLevels; ++level)
        bits.paired[level] = paired[level].data();
      return bits;
    }
  };
  // One for each worker that reads ahead, and the one being checked;
  // [next_, end_) of that one is what is read but not yet delivered. The
  // first ahead_ + 1 blocks are filled in turn, round a ring.
  static constexpr size_t kBlocks = ReadAhead::kMaxWorkers + 1;
  std::array<Block, kBlocks> blocks_;
  size_t block_index_ = 0;
  size_t ahead_ = 0;  // reads kept in flight while reading ahead
  // The time the checker spent on the blocks read ahead and waiting for
  // them, since the last hand-over judged (or the start of reading ahead);
  // over this much time the waiting is judged, and a wait this long is
  // judged at once.
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kJudgedOver{10};
  static constexpr std::chrono::milliseconds kLongWait{3};
  Clock::duration worked_{};
  Clock::duration waited_{};
  Clock::time_point handed_over_{};
  // The reads the checker makes itself before it reads ahead again, and
  // how many it makes after the next stop.
  static constexpr uint32_t kFirstDirectReads = 256;
  static constexpr uint32_t kMostDirectReads = uint32_t{1} << 16;
  uint32_t direct_reads_left_ = 0;
  uint32_t direct_reads_after_stop_ = kFirstDirectReads;
  Block* block_ = &blocks_[0];
  const uint8_t* next_ = block_->bytes.data();
  const uint8_t* end_ = block_->bytes.data();
  ReadAhead read_ahead_;
  ReadAhead::Request request_for(Block& block) const;
  int fd_ = -1;
  const uint8_t* memory_ = nullptr;
  size_t memory_left_ = 0;
  size_t read_size_ = kBufferSize;
  bool at_end_ = true;

  std::array<int16_t, kPushbackCapacity> pushback_{};
  uint16_t pushback_count_ = 0;
  bool pushback_warned_ = false;

  // The characters delivered, newest at history_index_, end of input
  // included; unget_char takes the character before the new current one
  // from here.
  std::array<int16_t, kHistoryCapacity> history_{};
  uint16_t history_index_ = 0;

  // The column held before each delivered tab and line feed, newest at
  // column_index_: unget_char restores it, so a character read again gets
  // the very position of its first reading. Any other character moves the
  // column by one, which needs no record.
  std::array<int64_t, kPushbackCapacity> column_before_{};
  uint16_t column_index_ = 0;

  const ByteClassTable* classes_ = nullptr;
  ClassifyFn classify_ = nullptr;
  bool tabs_take_one_ = false;
  int64_t leading_tab_columns_ = 0;
};

inline void Reader::advance_position(int c) {
  if (c == '\n') {
    column_index_ = static_cast<uint16_t>((column_index_ + 1u) & (kPushbackCapacity - 1u));
    column_before_[column_index_] = position.column;
    position.column = 0;
    ++position.line;
    leading_tab_columns_ = 0;
  } else if (c == '\t') {
    column_index_ = static_cast<uint16_t>((column_index_ + 1u) & (kPushbackCapacity - 1u));
    column_before_[column_index_] = position.column;
    if (tabs_take_one_) {
      if (leading_tab_columns_ == position.column) ++leading_tab_columns_;
      ++position.column;
    } else {
      // A tab moves to the next multiple of 8; one at a multiple of 8
      // takes no width.
      position.column = (position.column + 7) & ~int64_t{7};
    }
  } else {
    ++position.column;
  }
  ++position.offset;
  position.delimiter = static_cast<int16_t>(c);
}

inline void Reader::history_append(int c) {
  history_index_ = static_cast<uint16_t>((history_index_ + 1u) & (kHistoryCapacity - 1u));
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
  if (c != kEndOfInput) advance_position(c);
  history_append(c);
  return c;
}

inline int Reader::peek_char() {
  if (classes_ != nullptr && pushback_count_ == 0 && next_ < end_ && *next_ != '\r') {
    // Same outcome as get_char followed by an accepted unget_char.
    pushback_warned_ = false;
    return *next_;
  }
  return unget_char(get_char());
}

inline bool Reader::window(Window& window) const {
  if (classes_ == nullptr || pushback_count_ != 0 || next_ == end_) return false;
  const uint8_t* const bytes = block_->bytes.data();
  window = {bytes,
            static_cast<size_t>(next_ - bytes),
            static_cast<size_t>(end_ - bytes),
            block_->settled.data(),
            block_->line_feeds.data(),
            block_->line_origins.data(),
            block_->quotes.data(),
            block_->quotes_before.data(),
            {},
            block_->inside.data(),
            block_->pair_depth};
  for (size_t level = 0; level < kPairLevels; ++level) {
    window.paired[level] = block_->paired[level].data();
  }
  return true;
}

inline void Reader::deliver_in_place(size_t stop, const Position& last) {
  const uint8_t* const stop_at = block_->bytes.data() + stop;
  const int64_t length = stop_at - next_;
  // Of these characters only the last can ever be looked back at: a
  // handler pushes back only what it read itself, never the character it
  // runs for, so no unget_char reaches further back than the character
  // before that one. None of them is read by a handler, so none is pushed
  // back and their columns need no record.
  prev_char = length >= 2 ? stop_at[-2] : cur_char;
  cur_char = stop_at[-1];
  history_append(cur_char);
  position = Position{last.offset, last.column, last.line, cur_char};
  next_ = stop_at;
}

}  // namespace pairscan
