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
  if (size >= kKeptBytes) {
    std::memcpy(recent_.data(), end_ - kKeptBytes, kKeptBytes);
    recent_length_ = kKeptBytes;
    return;
  }
  const size_t kept = std::min(recent_length_, kKeptBytes - size);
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

bool Reader::bytes_before_last(Recent& recent, bool& from_start) const {
  // The bytes read so far are the kept ones followed by the block's up to
  // next_; the character delivered last comes before those given back.
  const auto read = static_cast<ptrdiff_t>(recent_length_) + (next_ - block_);
  const ptrdiff_t last = read - 1 - pushback_count_;
  const auto byte_read = [this](ptrdiff_t at) {
    const auto kept = static_cast<ptrdiff_t>(recent_length_);
    return int{at < kept ? recent_[static_cast<size_t>(at)] : block_[at - kept]};
  };
  if (last < 0 || byte_read(last) != cur_char) return false;
  for (uint16_t k = 0; k < pushback_count_; ++k) {
    if (byte_read(last + 1 + k) != pushback_[pushback_count_ - 1 - k]) return false;
  }
  const auto length = static_cast<size_t>(std::min(last, static_cast<ptrdiff_t>(kRecentBytes)));
  for (size_t i = 0; i < length; ++i) {
    recent.bytes[i] = static_cast<uint8_t>(byte_read(last - static_cast<ptrdiff_t>(length - i)));
  }
  recent.length = length;
  from_start = length < kRecentBytes;
  return true;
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

void Reader::deliver_skipped(const uint8_t* stop) {
  const uint8_t* line_start = next_;
  int64_t line_feeds = 0;
  for (const void* feed; (feed = std::memchr(line_start, '\n', stop - line_start)) != nullptr;) {
    line_start = static_cast<const uint8_t*>(feed) + 1;
    ++line_feeds;
  }
  deliver_skipped(stop, line_feeds, line_start, true);
}

void Reader::deliver_skipped(const uint8_t* stop, int64_t line_feeds, const uint8_t* line_start,
                             bool may_hold_tabs) {
  const uint8_t* const from = next_;
  const int64_t length = stop - from;
  // Only the last two can be looked back at, as after a delivery in place.
  if (length >= 2) history_append(stop[-2]);
  prev_char = length >= 2 ? stop[-2] : cur_char;
  cur_char = stop[-1];
  history_append(cur_char);
  position.offset += length;
  position.delimiter = cur_char;
  next_ = stop;
  // The column counts from the last line feed among them, and only the
  // tabs after it move it otherwise than by one.
  if (line_feeds != 0) {
    position.line += line_feeds;
    position.column = 0;
    leading_tab_columns_ = 0;
  }
  if (tabs_take_one_) {
    if (leading_tab_columns_ == position.column) {
      const uint8_t* tab = line_start;
      while (tab != stop && *tab == '\t') ++tab;
      leading_tab_columns_ += tab - line_start;
    }
    position.column += stop - line_start;
    return;
  }
  const uint8_t* after_tab = line_start;
  for (const void* tab;
       may_hold_tabs && (tab = std::memchr(after_tab, '\t', stop - after_tab)) != nullptr;) {
    const auto* const at = static_cast<const uint8_t*>(tab);
    position.column = column_of_tab(position.column + (at - after_tab));
    after_tab = at + 1;
  }
  position.column += stop - after_tab;
}

int Reader::skip_until(const ByteFlags& stops) {
  for (;;) {
    if (pushback_count_ == 0 && next_ < end_) {
      const uint8_t* p = next_;
      while (p < end_ && !stops[*p] && *p != '\r') ++p;
      if (p != next_) deliver_skipped(p);
      if (p < end_ && *p != '\r') return *p;
    }
    const int c = peek_char();
    if (c == kEndOfInput || stops[static_cast<unsigned char>(c)]) return c;
    get_char();
  }
}

namespace {

// Sixteen bytes compared at once, as the processor's vector registers do.
using Chunk = uint8_t __attribute__((vector_size(16)));
constexpr size_t kChunkSize = sizeof(Chunk);

Chunk splat(uint8_t byte) { return Chunk{} + byte; }

// A comparison of a chunk as two words, the first byte lowest, whose bytes
// are all ones where it held.
struct Halves {
  uint64_t first, second;
};

template <typename Compared>
Halves halves_of(Compared compared) {
  static_assert(sizeof(Compared) == sizeof(Halves));
  Halves h;
  std::memcpy(&h, &compared, sizeof(h));
  if constexpr (std::endian::native == std::endian::big) {
    h.first = __builtin_bswap64(h.first);
    h.second = __builtin_bswap64(h.second);
  }
  return h;
}

// The halves with the bytes from count on cleared.
Halves first_bytes(Halves h, size_t count) {
  if (count < 8) return {count == 0 ? 0 : h.first & (~uint64_t{0} >> (64 - 8 * count)), 0};
  if (count < 16) return {h.first, count == 8 ? 0 : h.second & (~uint64_t{0} >> (128 - 8 * count))};
  return h;
}

// The bytes set in the halves, without a population count, which not
// every processor has.
int64_t set_bytes(Halves h) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  return static_cast<int64_t>(((h.first & kOnes) * kOnes >> 56) +
                              ((h.second & kOnes) * kOnes >> 56));
}

size_t first_set_byte(Halves h) {
  return h.first != 0 ? static_cast<size_t>(__builtin_ctzll(h.first)) / 8
                      : 8 + static_cast<size_t>(__builtin_ctzll(h.second)) / 8;
}

size_t last_set_byte(Halves h) {
  return h.second != 0 ? 15 - static_cast<size_t>(__builtin_clzll(h.second)) / 8
                       : 7 - static_cast<size_t>(__builtin_clzll(h.first)) / 8;
}

}  // namespace

int Reader::skip_until(const StopBytes& stops) {
  for (;;) {
    if (pushback_count_ == 0 && next_ < end_) {
      // Whole chunks are read, the last one into the padding after the
      // block, and what lies past its end does not count.
      const std::array<uint8_t, StopBytes::kMost>& bytes = stops.bytes();
      const Chunk stop_0 = splat(bytes[0]), stop_1 = splat(bytes[1]), stop_2 = splat(bytes[2]),
                  stop_3 = splat(bytes[3]), carriage_return = splat('\r'), line_feed = splat('\n'),
                  tab = splat('\t');
      const uint8_t* p = next_;
      const uint8_t* line_start = next_;
      int64_t line_feeds = 0;
      bool tabs = false;
      for (;;) {
        Chunk chunk;
        std::memcpy(&chunk, p, kChunkSize);
        const auto stop_hits = (chunk == stop_0) | (chunk == stop_1) | (chunk == stop_2) |
                               (chunk == stop_3) | (chunk == carriage_return);
        const auto feed_hits = chunk == line_feed;
        const auto tab_hits = chunk == tab;
        // Most chunks hold nothing to look at: they are passed at once.
        const Halves any = halves_of(stop_hits | feed_hits | tab_hits);
        if ((any.first | any.second) == 0 && end_ - p > static_cast<ptrdiff_t>(kChunkSize)) {
          p += kChunkSize;
          continue;
        }
        const Halves found = halves_of(stop_hits);
        size_t before = found.first != 0 || found.second != 0 ? first_set_byte(found) : kChunkSize;
        before = std::min(before, static_cast<size_t>(end_ - p));
        const Halves feeds = first_bytes(halves_of(feed_hits), before);
        if (feeds.first != 0 || feeds.second != 0) {
          line_feeds += set_bytes(feeds);
          line_start = p + last_set_byte(feeds) + 1;
        }
        const Halves tabs_here = first_bytes(halves_of(tab_hits), before);
        tabs = tabs || tabs_here.first != 0 || tabs_here.second != 0;
        p += before;
        if (before != kChunkSize || p == end_) break;
      }
      if (p != next_) deliver_skipped(p, line_feeds, line_start, tabs);
      if (p < end_ && *p != '\r') return *p;
    }
    const int c = peek_char();
    if (c == kEndOfInput || stops.has(c)) return c;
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
