#include "reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pairscan {

void Reader::attach_fd(int fd) {
  source_.attach_fd(fd);
  next_ = end_ = block_;
  at_end_ = false;
  recent_length_ = 0;
}

void Reader::attach_memory(const uint8_t* data, size_t size) {
  source_.attach_memory(data, size);
  next_ = end_ = block_;
  at_end_ = false;
  recent_length_ = 0;
}

void Reader::keep_recent_bytes() {
  if (block_ == nullptr || end_ == block_) return;
  const auto size = static_cast<size_t>(end_ - block_);
  if (size >= kRecentBytes) {
    std::memcpy(recent_.data(), end_ - kRecentBytes, kRecentBytes);
    recent_length_ = kRecentBytes;
    return;
  }
  const size_t kept = std::min(recent_length_, kRecentBytes - size);
  std::memmove(recent_.data(), recent_.data() + recent_length_ - kept, kept);
  std::memcpy(recent_.data() + kept, block_, size);
  recent_length_ = kept + size;
}

bool Reader::bytes_before(size_t index, Recent& recent) const {
  const size_t from_block = std::min(index, kRecentBytes);
  const size_t from_kept = std::min(recent_length_, kRecentBytes - from_block);
  std::memcpy(recent.bytes.data(), recent_.data() + recent_length_ - from_kept, from_kept);
  if (from_block != 0) {
    std::memcpy(recent.bytes.data() + from_kept, block_ + index - from_block, from_block);
  }
  recent.length = from_kept + from_block;
  return recent.length < kRecentBytes;
}

void Reader::set_read_size(size_t size) { source_.set_read_size(size); }

bool Reader::refill() {
  if (at_end_) return false;
  keep_recent_bytes();
  const BlockSource::Block block = source_.next_block();
  block_ = block.data;
  if (block.got <= 0) {
    // End of input is sticky: every later read yields it again.
    at_end_ = true;
    next_ = end_ = block_;
    if (block.got < 0) events_.on_read_failure(block.error_number);
    return false;
  }
  next_ = block_;
  end_ = block_ + block.got;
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

int Reader::skip_until(const ByteFlags& stops) {
  for (;;) {
    if (pushback_count_ == 0 && next_ < end_) {
      const uint8_t* p = next_;
      while (p < end_ && !stops[*p] && *p != '\r') ++p;
      if (p != next_) {
        // Only the last two can be looked back at, as after a delivery in
        // place.
        if (p - next_ >= 2) history_append(p[-2]);
        prev_char = p - next_ >= 2 ? p[-2] : cur_char;
        cur_char = p[-1];
        history_append(cur_char);
        for (const uint8_t* q = next_; q != p; ++q) advance_position(*q);
        next_ = p;
      }
      if (p < end_ && *p != '\r') return *p;
    }
    const int c = peek_char();
    if (c == kEndOfInput || stops[static_cast<unsigned char>(c)]) return c;
    get_char();
  }
}

void Reader::reset_history() {
  prev_char = cur_char = '\n';
  history_.fill('\n');
  history_index_ = 0;
}

void Reader::reset_position() {
  position = Position{0, 0, 1, 0};
  leading_tab_columns_ = 0;
}

void Reader::count_leading_tabs(const Mark& before) {
  if (next_ == before.next) return;
  // The bytes before.next up to next_ were delivered, the last of them at
  // the current column. Its line begins column - 1 bytes before it, among
  // them or before them; the tabs that begin it run on from where they
  // stood only while they had reached the column.
  const uint8_t* line_start = next_ - position.column;
  if (line_start < before.next) {
    if (leading_tab_columns_ < before.column) return;
    line_start = before.next;
  }
  const uint8_t* tab = line_start;
  while (tab < next_ && *tab == '\t') ++tab;
  leading_tab_columns_ = position.column - (next_ - tab);
}

bool Reader::buffered_line_start(size_t& blanks, int& after) const {
  if (!in_place_ || pushback_count_ != 0 || next_ == end_) return false;
  const auto from = static_cast<size_t>(next_ - block_);
  const auto end = static_cast<size_t>(end_ - block_);
  const size_t j = skip_blanks(block_, from, end);
  if (j == end || block_[j] == '\r') return false;
  blanks = j - from;
  after = block_[j];
  return true;
}

}  // namespace pairscan
