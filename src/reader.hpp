// The character reader: delivers the bytes of one input as characters, folds
// every line end into a line feed, lets handlers look ahead by pushing
// characters back, and keeps the source position of the last character.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "block_source.hpp"
#include "position.hpp"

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
  static constexpr size_t kBufferSize = BlockSource::kBlockSize;

  // Reads from source, or from a source of its own where that is null.
  explicit Reader(ReaderEvents& events, BlockSource* source = nullptr)
      : events_(events), source_(source != nullptr ? *source : own_source_) {}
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

  // Reading for a fast path: a peek at a byte already buffered leaves it
  // in the buffer instead of moving it to the pushback stack (the two are
  // indistinguishable to every caller, and the buffered form lets the fast
  // path go on in place), and the buffer is shown to it.
  void set_in_place(bool in_place) { in_place_ = in_place; }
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

  // Shows, where the buffer holds them in reading in place, the number of
  // blanks (spaces and tabs) that come next and the character after them,
  // which is no carriage return; false where that is not shown without
  // reading on.
  bool buffered_line_start(size_t& blanks, int& after) const;
  // The characters shown count as read and pushed back again.
  void count_as_given_back() { pushback_warned_ = false; }

  // The buffered bytes not yet delivered, data[next, end), where data is
  // the start of the block the source gave last; shown in reading in place
  // while nothing is pushed back.
  struct Buffered {
    const uint8_t* data;
    size_t next;
    size_t end;
  };
  bool buffered(Buffered& buffered) const;
  // Delivers data[next, stop) of what is buffered at once, as that many get_char
  // calls would; the caller has worked out the position of the last of them
  // (no carriage return is among them).
  void deliver_in_place(size_t stop, const Position& last);

  // Delivers the characters up to the next one in stops, as get_char
  // would, and returns that one, not yet read (kEndOfInput at the end).
  // Carriage returns are read as the line feeds they fold into, so a line
  // feed in stops stops at them too. What it delivers is never given back.
  using ByteFlags = std::array<bool, 256>;
  int skip_until(const ByteFlags& stops);
  // A few bytes to stop at, which a skip looks for sixteen bytes at a time.
  class StopBytes {
   public:
    static constexpr size_t kMost = 4;
    template <size_t N>
    constexpr explicit StopBytes(const char (&bytes)[N]) {
      static_assert(N >= 2 && N - 1 <= kMost, "one to four bytes");
      // The places left repeat the first byte: every search compares all.
      for (size_t i = 0; i < kMost; ++i) bytes_[i] = static_cast<uint8_t>(bytes[i < N - 1 ? i : 0]);
    }
    const std::array<uint8_t, kMost>& bytes() const { return bytes_; }
    bool has(int c) const {
      for (const uint8_t b : bytes_) {
        if (c == b) return true;
      }
      return false;
    }

   private:
    std::array<uint8_t, kMost> bytes_{};
  };
  // The same as skip_until for a table that holds these bytes, faster.
  int skip_until(const StopBytes& stops);

  // The bytes of the input before a byte of the current block, at most
  // kRecentBytes of them, however the blocks fall.
  static constexpr size_t kRecentBytes = 32;
  struct Recent {
    std::array<uint8_t, kRecentBytes> bytes;
    size_t length;
  };
  // Fills recent with those before the byte at index; true when they are
  // all there are, from the start of the input.
  bool bytes_before(size_t index, Recent& recent) const;
  // Fills recent, as bytes_before does, with the bytes before the
  // character delivered last, where that is a byte of the input: the last
  // one read, or the one before those read since and given back now, as a
  // look ahead leaves them. False where it is not (a folded line end, or a
  // character given back that was never read).
  bool bytes_before_last(Recent& recent, bool& from_start) const;

  // The character delivered back characters before the last one (1: the
  // one before it), where they were delivered one by one, as what was
  // given back is: after a delivery in place only the last two are there.
  int delivered_before_last(size_t back) const {
    return history_[(history_index_ + kHistoryCapacity - back % kHistoryCapacity) %
                    kHistoryCapacity];
  }

  int16_t cur_char = '\n';
  int16_t prev_char = '\n';
  Position position;

  uint16_t pushback_count() const { return pushback_count_; }

 private:
  int read_raw_char();
  // Delivers the buffered bytes up to stop, none of them a carriage
  // return, as get_char would, but for the columns of their line feeds and
  // tabs: the caller gives none of them back.
  void deliver_skipped(const uint8_t* stop);
  // The same where the line feeds among them, and where the line after the
  // last of them starts, are known, and whether they may hold tabs.
  void deliver_skipped(const uint8_t* stop, int64_t line_feeds, const uint8_t* line_start,
                       bool may_hold_tabs);
  bool refill();
  void advance_position(int c);
  void history_append(int c);
  int history_back();
  int history_before_last();

  ReaderEvents& events_;
  DirectBlockSource own_source_;
  BlockSource& source_;
  // The block the source gave last; [next_, end_) of it is read but not
  // yet delivered.
  const uint8_t* block_ = nullptr;
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool at_end_ = true;
  bool in_place_ = false;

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

  bool tabs_take_one_ = false;
  int64_t leading_tab_columns_ = 0;

  // The last bytes before the current block: enough that those before any
  // character given back are among them, however small the blocks.
  static constexpr size_t kKeptBytes = kRecentBytes + kPushbackCapacity + 1;
  void keep_recent_bytes();
  std::array<uint8_t, kKeptBytes> recent_{};
  size_t recent_length_ = 0;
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
      position.column = column_of_tab(position.column);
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
  if (in_place_ && pushback_count_ == 0 && next_ < end_ && *next_ != '\r') {
    // Same outcome as get_char followed by an accepted unget_char.
    pushback_warned_ = false;
    return *next_;
  }
  return unget_char(get_char());
}

inline bool Reader::buffered(Buffered& buffered) const {
  if (!in_place_ || pushback_count_ != 0 || next_ == end_) return false;
  buffered = {block_, static_cast<size_t>(next_ - block_), static_cast<size_t>(end_ - block_)};
  return true;
}

inline void Reader::deliver_in_place(size_t stop, const Position& last) {
  const uint8_t* const stop_at = block_ + stop;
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
