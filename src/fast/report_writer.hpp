// The report lines of the counted diagnostics, formatted off the checking
// thread. In a large report, overflows, underflows and mismatches are
// nearly every line (in TeX, the empty lines in math mode too), and
// writing out their numbers costs the checker a good part of its time. So
// the report stream passes each of them here as a record of its
// positions, and the text written between them as it is; they fill pages
// in order, and a thread of the writer's own formats and writes out each
// page once it is full. Until a page fills, or where no processor is to
// spare, the pages are formatted on the checking thread: the bytes are the
// same either way.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <thread>

#include "fast/threads.hpp"
#include "records.hpp"
#include "stacks.hpp"

namespace pairscan {

class OutputStream;

class ReportWriter final : public RecordSink {
 public:
  // Some hundreds of diagnostics a page: four pages keep the writer's
  // thread busy while the checker fills the next, in little memory.
  static constexpr size_t kPageSize = size_t{16} << 10;
  static constexpr size_t kPages = 4;

  enum class Threads { kNever, kWhereSpare, kAlways };

  // Formats into destination, which only the writer writes to from then
  // on. kWhereSpare starts a thread where the thread budget has one.
  ReportWriter(OutputStream& destination, Threads threads);
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;
  ~ReportWriter();

  // Whether a thread may do the formatting: without one, records would
  // only cost the checker more than formatting them at once.
  bool may_use_thread() const { return may_use_thread_; }

  void add(CountedKind kind, int expected, const Position& at, const Position& top, uint64_t serial,
           std::string_view label) override;
  void add_located(std::string_view text, const Position& at, uint64_t serial,
                   std::string_view label) override;
  void add_text(const char* data, size_t size) override;
  // Formats and writes out all that was added, and flushes the
  // destination.
  void drain() override;
  Mark mark() const override { return {handed_over_, filled_, added_serial_}; }
  bool take_back_to(const Mark& mark) override;

  OutputStream& destination() override { return destination_; }

 private:
  enum State : uint32_t { kFree, kFull, kQuit };
  // Each entry of a page is a number of 8-byte words. The first says what
  // it is: a counted diagnostic (its kind, the opener expected and the
  // delimiter of top) with the offset, column and line of its character
  // and of top, a text or a label (and its length), or a located line (the
  // length of its text) with the position and the text.
  enum Entry : uint8_t { kText = 8, kLabel = 9, kLocated = 10 };

  // The state has a cache line of its own: the side that waits for it
  // reads it over and over while the other fills the page.
  struct Page {
    alignas(64) WaitWord state{kFree};
    alignas(64) size_t used = 0;  // set when the page is handed over
    bool flush_after = false;
    alignas(64) std::array<uint64_t, kPageSize / 8> words;
  };

  // Room for count words in the page being filled.
  uint64_t* start_entry(size_t count);
  void add_label(uint64_t serial, std::string_view label);
  void put_word(uint64_t* at, uint64_t word) const;
  void put_position(uint64_t* at, const Position& position) const;
  void hand_over(bool flush_after);
  void wait_for_all_pages();
  // Whether the pages go to the writer's thread.
  bool streaming() const { return threaded_ && !formatting_here_; }
  void format(const Page& page);
  void work();

  OutputStream& destination_;
  const bool may_use_thread_;
  const std::chrono::microseconds spin_;
  std::array<Page, kPages> pages_;

  // The checking thread's side.
  alignas(64) size_t filling_ = 0;  // the page being filled
  size_t filled_ = 0;               // its words in use
  uint64_t added_serial_ = 0;       // of the last label added
  uint64_t handed_over_ = 0;        // pages handed over so far
  std::thread thread_;
  bool threaded_ = false;
  bool thread_refused_ = false;
  // Of the last eight pages handed over, those after which the checker
  // waited past its spin for a free page (one bit each); this many of
  // them stop the handing over.
  static constexpr int kWaitsToStop = 3;
  uint8_t recent_waits_ = 0;
  bool formatting_here_ = false;

  // The formatting side.
  alignas(64) uint64_t label_serial_ = 0;
  size_t label_length_ = 0;
  std::array<char, 1024> label_text_{};
  CurrentLocation cache_;
};

}  // namespace pairscan
