// Where a report stream may send its diagnostic lines as records of their
// positions, to be formatted elsewhere, with the text written between them
// as it is. The lines come out the same either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "position.hpp"

namespace pairscan {

class OutputStream;

// The counted diagnostics of pushes and pops.
enum class CountedKind : uint8_t { kOverflow, kUnderflow, kMismatch };

// The longest text that a located line ends with.
constexpr size_t kLocatedTextLimit = 64;

// A place in what a record sink was given.
struct RecordSinkMark {
  uint64_t passed_on = 0;
  size_t filled = 0;
  uint64_t label_serial = 0;
};

class RecordSink {
 public:
  // A counted diagnostic about the input numbered serial, labelled label,
  // at the character at; top is the entry a failed pop removed.
  virtual void add(CountedKind kind, int expected, const Position& at, const Position& top,
                   uint64_t serial, std::string_view label) = 0;
  // A line of the location text of at and then text (at most
  // kLocatedTextLimit bytes).
  virtual void add_located(std::string_view text, const Position& at, uint64_t serial,
                           std::string_view label) = 0;
  virtual void add_text(const char* data, size_t size) = 0;
  // Writes out all that was added, and flushes the destination.
  virtual void drain() = 0;
  // A place in what was added; take_back_to forgets what was added after
  // it, unless some of that has been passed on (then it returns false and
  // forgets nothing).
  using Mark = RecordSinkMark;
  virtual Mark mark() const = 0;
  virtual bool take_back_to(const Mark& mark) = 0;
  // The stream the lines end up in.
  virtual OutputStream& destination() = 0;

 protected:
  ~RecordSink() = default;
};

}  // namespace pairscan
