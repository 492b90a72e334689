#include "fast/report_writer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "fast/threads.hpp"
#include "output.hpp"

namespace pairscan {

namespace {

constexpr size_t words_for(size_t bytes) { return (bytes + 7) / 8; }

// A position as put_position writes it, in the order of its fields.
Position position_at(const uint64_t* words, int16_t delimiter) {
  return {static_cast<int64_t>(words[0]), static_cast<int64_t>(words[1]),
          static_cast<int64_t>(words[2]), delimiter};
}

}  // namespace

ReportWriter::ReportWriter(OutputStream& destination, Threads threads)
    : destination_(destination),
      may_use_thread_(threads == Threads::kAlways ||
                      (threads == Threads::kWhereSpare && thread_budget().writer)),
      // A page holds some hundreds of diagnostics, tens of microseconds of
      // checking.
      spin_(thread_budget().spin ? kSpinBeforeSleep : kNoWait) {}

ReportWriter::~ReportWriter() {
  drain();
  if (threaded_) {
    // All pages are free, and the thread waits for the one to fill next.
    pages_[filling_].state.set(kQuit);
    thread_.join();
  }
}

uint64_t* ReportWriter::start_entry(size_t count) {
  if (filled_ + count > pages_[filling_].words.size()) hand_over(false);
  uint64_t* const at = pages_[filling_].words.data() + filled_;
  filled_ += count;
  return at;
}

void ReportWriter::put_word(uint64_t* at, uint64_t word) const {
#if defined(__x86_64__)
  // The formatting thread's core read this page when it was last filled.
  // An ordinary store would wait to own the line again; a streaming store
  // goes past the caches and waits for nothing.
  if (streaming()) {
    _mm_stream_si64(reinterpret_cast<long long*>(at), static_cast<long long>(word));
    return;
  }
#endif
  *at = word;
}

void ReportWriter::put_position(uint64_t* at, const Position& position) const {
  put_word(at, static_cast<uint64_t>(position.offset));
  put_word(at + 1, static_cast<uint64_t>(position.column));
  put_word(at + 2, static_cast<uint64_t>(position.line));
}

void ReportWriter::add_label(uint64_t serial, std::string_view label) {
  if (serial == added_serial_) return;
  const size_t size = std::min(label.size(), label_text_.size());
  uint64_t* const entry = start_entry(2 + words_for(size));
  entry[0] = kLabel | uint64_t{size} << 32;
  entry[1] = serial;
  std::memcpy(entry + 2, label.data() + label.size() - size, size);
  added_serial_ = serial;
}

void ReportWriter::add(CountedKind kind, int expected, const Position& at, const Position& top,
                       uint64_t serial, std::string_view label) {
  add_label(serial, label);
  const bool mismatch = kind == CountedKind::kMismatch;
  uint64_t* const entry = start_entry(mismatch ? 7 : 4);
  put_word(entry, static_cast<uint64_t>(kind) | uint64_t{static_cast<uint8_t>(expected)} << 8 |
                      uint64_t{static_cast<uint16_t>(top.delimiter)} << 16);
  put_position(entry + 1, at);
  if (mismatch) put_position(entry + 4, top);
}

void ReportWriter::add_located(std::string_view text, const Position& at, uint64_t serial,
                               std::string_view label) {
  add_label(serial, label);
  const size_t size = std::min(text.size(), kLocatedTextLimit);
  uint64_t* const entry = start_entry(4 + words_for(size));
  put_word(entry, kLocated | uint64_t{size} << 32);
  put_position(entry + 1, at);
  // Word by word, so that the text too goes by streaming stores.
  size_t done = 0;
  for (; done + 8 <= size; done += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + done, 8);
    put_word(entry + 4 + done / 8, word);
  }
  if (done < size) {
    char rest[8] = {};
    for (size_t k = 0; done + k < size; ++k) rest[k] = text[done + k];
    uint64_t word;
    std::memcpy(&word, rest, 8);
    put_word(entry + 4 + done / 8, word);
  }
}

void ReportWriter::add_text(const char* data, size_t size) {
  while (size > 0) {
    // Text longer than a page is split over pages.
    const size_t piece = std::min(size, kPageSize - 8);
    uint64_t* const entry = start_entry(1 + words_for(piece));
    entry[0] = kText | uint64_t{piece} << 32;
    std::memcpy(entry + 1, data, piece);
    data += piece;
    size -= piece;
  }
}

void ReportWriter::drain() {
  hand_over(true);
  if (streaming()) wait_for_all_pages();
}

void ReportWriter::wait_for_all_pages() {
  // The pages are formatted in turn: the one handed over last is free when
  // all are.
  const size_t last = (filling_ + kPages - 1) % kPages;
  pages_[last].state.wait_until(spin_, kNoWait, [](uint32_t s) { return s == kFree; });
}

bool ReportWriter::take_back_to(const Mark& mark) {
  if (mark.passed_on != handed_over_ || mark.filled > filled_) return false;
  filled_ = mark.filled;
  added_serial_ = mark.label_serial;
  return true;
}

void ReportWriter::hand_over(bool flush_after) {
  ++handed_over_;
  Page& page = pages_[filling_];
  page.used = filled_;
  page.flush_after = flush_after;
  filled_ = 0;
  if (!threaded_ && !flush_after && may_use_thread_ && !thread_refused_) {
    // A page has filled: the report is large enough to be worth a thread.
    try {
      thread_ = std::thread([this] { work(); });
      threaded_ = true;
    } catch (const std::system_error&) {
      // The checking thread formats the pages itself, from now on.
      thread_refused_ = true;
    }
  }
  if (!streaming()) {
    format(page);
    return;
  }
#if defined(__x86_64__)
  // The streaming stores are seen before the page is.
  _mm_sfence();
#endif
  page.state.set(kFull);
  filling_ = (filling_ + 1) % kPages;
  const bool waited = pages_[filling_]
                          .state.wait_until(spin_, kNoWait, [](uint32_t s) { return s == kFree; })
                          .outlasted_spin;
  recent_waits_ = static_cast<uint8_t>(recent_waits_ << 1 | (waited ? 1 : 0));
  if (std::popcount(recent_waits_) >= kWaitsToStop) {
    // The writer's thread keeps the checker waiting: other programs hold
    // the processors. The checking thread formats the pages itself from
    // now on, once those handed over are written; the writer's thread
    // waits for the page being filled, until it is told to quit.
    wait_for_all_pages();
    formatting_here_ = true;
  }
}

void ReportWriter::format(const Page& page) {
  const uint64_t* entry = page.words.data();
  const uint64_t* const end = entry + page.used;
  while (entry < end) {
    // The page was written on another processor.
    __builtin_prefetch(entry + 64);
    const uint64_t first = entry[0];
    const auto what = static_cast<uint8_t>(first);
    const size_t size = first >> 32;
    if (what == kText) {
      destination_.write({reinterpret_cast<const char*>(entry + 1), size});
      entry += 1 + words_for(size);
    } else if (what == kLabel) {
      label_serial_ = entry[1];
      label_length_ = size;
      std::memcpy(label_text_.data(), entry + 2, size);
      entry += 2 + words_for(size);
    } else if (what == kLocated) {
      const Position at = position_at(entry + 1, 0);
      const std::string_view text{reinterpret_cast<const char*>(entry + 4), size};
      entry += 4 + words_for(size);
      destination_.write_in_place(kCountedLineRoom, [&](char* line) {
        return static_cast<size_t>(build_located_line(text, at, cache_, label_serial_,
                                                      {label_text_.data(), label_length_}, line) -
                                   line);
      });
    } else {
      const auto kind = static_cast<CountedKind>(what);
      const int expected = static_cast<uint8_t>(first >> 8);
      const Position at = position_at(entry + 1, 0);
      const auto top_delimiter = static_cast<int16_t>(first >> 16);
      Position top{0, 0, 1, top_delimiter};
      entry += 4;
      if (kind == CountedKind::kMismatch) {
        top = position_at(entry, top_delimiter);
        entry += 3;
      }
      destination_.write_in_place(kCountedLineRoom, [&](char* text) {
        return static_cast<size_t>(build_counted_line(kind, expected, at, top, cache_,
                                                      label_serial_,
                                                      {label_text_.data(), label_length_}, text) -
                                   text);
      });
    }
  }
  if (page.flush_after) destination_.flush();
}

void ReportWriter::work() {
  for (size_t next = 0;; next = (next + 1) % kPages) {
    Page& page = pages_[next];
    const uint32_t s =
        page.state.wait_until(spin_, kNoWait, [](uint32_t s) { return s == kFull || s == kQuit; })
            .value;
    if (s == kQuit) return;
    format(page);
    page.state.set(kFree);
  }
}

}  // namespace pairscan
