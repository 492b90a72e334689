#include "reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pairscan {

void Reader::stop_reading_ahead() {
  // What is read ahead belongs to an input that is done with.
  while (read_ahead_.in_flight() != 0) read_ahead_.finish();
}

void Reader::attach_fd(int fd) {
  stop_reading_ahead();
  fd_ = fd;
  memory_ = nullptr;
  memory_left_ = 0;
  next_ = end_ = block_->bytes.data();
  at_end_ = false;
}

void Reader::attach_memory(const uint8_t* data, size_t size) {
  stop_reading_ahead();
  fd_ = -1;
  memory_ = data;
  memory_left_ = size;
  next_ = end_ = block_->bytes.data();
  at_end_ = false;
}

void Reader::set_read_size(size_t size) { read_size_ = std::clamp<size_t>(size, 1, kBufferSize); }

ReadAhead::Request Reader::request_for(Block& block) const {
  // Finding the bracket pairs costs the workers about what it saves the
  // checker, so it pays only where two or more share the work.
  return {fd_,       block.bytes.data(), read_size_,        classes_,
          classify_, block.class_bits(), block.pair_bits(), read_ahead_.workers() >= 2};
}

void Reader::note_hand_over(Clock::time_point asked, Clock::time_point got) {
  if (direct_reads_left_ != 0) return;  // stopped already
  worked_ += asked - handed_over_;
  waited_ += got - asked;
  handed_over_ = got;
  // Where the checker waits for the blocks longer than it works on them,
  // it would do better to read and classify them itself: other programs
  // hold the processors, or the input trickles in. So it does, for a
  // while, each time for twice as long. A wait much longer than the work
  // so far is a scheduler's slice given to another program.
  const bool judged = worked_ + waited_ >= kJudgedOver;
  if ((judged && waited_ > worked_) || (waited_ >= kLongWait && waited_ > 3 * worked_)) {
    direct_reads_left_ = direct_reads_after_stop_;
    direct_reads_after_stop_ = std::min(direct_reads_after_stop_ * 2, kMostDirectReads);
    judged_from_now();
  } else if (judged) {
    judged_from_now();
  }
}

void Reader::judged_from_now() {
  worked_ = waited_ = Clock::duration::zero();
  handed_over_ = Clock::now();
}

bool Reader::refill() {
  if (at_end_) return false;
  ssize_t got;
  int error_number = 0;
  if (read_ahead_.in_flight() != 0) {
    // The next block round the ring holds the oldest read in flight; the
    // read after those still in flight goes to the block as far ahead of
    // it as the reads are, which is free.
    const auto asked = Clock::now();
    const ReadAhead::Result result = read_ahead_.finish();
    note_hand_over(asked, Clock::now());
    got = result.got;
    error_number = result.error_number;
    block_index_ = (block_index_ + 1) % (ahead_ + 1);
    block_ = &blocks_[block_index_];
    if (got > 0 && direct_reads_left_ == 0) {
      read_ahead_.begin(request_for(blocks_[(block_index_ + ahead_) % (ahead_ + 1)]));
    }
  } else {
    if (fd_ >= 0) {
      do {
        got = ::read(fd_, block_->bytes.data(), read_size_);
      } while (got < 0 && errno == EINTR);
      error_number = errno;
    } else {
      got = static_cast<ssize_t>(std::min(memory_left_, read_size_));
      if (got > 0) std::memcpy(block_->bytes.data(), memory_, static_cast<size_t>(got));
      memory_ += got;
      memory_left_ -= static_cast<size_t>(got);
    }
    if (got > 0) {
      // Read here, the pairs are found whatever the number of workers.
      ReadAhead::Request request = request_for(*block_);
      request.find_pairs = true;
      prepare_block(request, static_cast<size_t>(got));
    }
    // A large read from a file or pipe suggests a large input: while this
    // block is checked, the next ones are read ahead into the others.
    if (direct_reads_left_ != 0) --direct_reads_left_;
    if (got > 0 && fd_ >= 0 && classes_ != nullptr && static_cast<size_t>(got) >= kReadAheadFrom &&
        direct_reads_left_ == 0 && read_ahead_.start()) {
      read_ahead_.restart();
      ahead_ = std::min(read_ahead_.workers(), kBlocks - 1);
      judged_from_now();
      for (size_t k = 1; k <= ahead_; ++k) {
        read_ahead_.begin(request_for(blocks_[(block_index_ + k) % (ahead_ + 1)]));
      }
    }
  }
  if (got <= 0) {
    // End of input is sticky: every later read yields it again.
    at_end_ = true;
    next_ = end_ = block_->bytes.data();
    if (got < 0) events_.on_read_failure(error_number);
    return false;
  }
  next_ = block_->bytes.data();
  end_ = block_->bytes.data() + got;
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

bool Reader::next_line_not_blank() {
  if (classes_ == nullptr || pushback_count_ != 0) return false;
  const uint8_t* const bytes = block_->bytes.data();
  const auto from = static_cast<size_t>(next_ - bytes);
  const auto end = static_cast<size_t>(end_ - bytes);
  const size_t j = skip_blanks(bytes, from, end);
  if (j == end || bytes[j] == '\n' || bytes[j] == '\r' || j - from >= kPushbackCapacity) {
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
