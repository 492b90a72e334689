// The fast path of the scan loop. In place in the input buffer it delivers
// plain bytes, tabs, line feeds and empty lines, the four brackets, the
// quotes, BibTeX's strings and at signs, with their pushes, pops and the
// reports they rarely need, until a character that needs the scan loop's
// full treatment. Its results are those of the scan loop, character for
// character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "fast/classify.hpp"
#include "fast/read_ahead.hpp"
#include "fast_path.hpp"

namespace pairscan {

class Checker;

// How full each stack may be at a level of pair passing.
struct LevelLimits {
  std::array<uint16_t, 4> own;
  uint16_t nesting;
};

struct LaneTable {
  bool popcnt = false;  // the processor counts bits in one instruction
  // The limits of each level for the pair depth of the buffer they were
  // worked out for; runs over one buffer use them again.
  std::array<LevelLimits, kPairLevels + 1> limits{};
  PairDepth limits_depth{};
  bool limits_known = false;
};

// The fast path over the classified blocks of a ReadAheadSource.
class FastLane final : public FastPath {
 public:
  explicit FastLane(ReadAheadSource& source) : source_(source) {}

  // Derives the classes of the input from its rules, for the source too.
  void begin_input(Checker& checker) override;
  // Runs the lane from the reader's next byte; does nothing when
  // characters are pushed back or the buffer is empty.
  void run(Checker& checker) override;

  const ByteClassTable& classes() const { return classes_; }
  const ClassifiedBlock& block() const { return source_.current(); }
  LaneTable& table() { return table_; }

 private:
  void run_lane_for_processor(Checker& checker);

  ReadAheadSource& source_;
  ByteClassTable classes_;
  LaneTable table_;
};

// The speed wing put together: the source that reads ahead and classifies
// with kernel, and the fast lane over its blocks.
class FastWing {
 public:
  explicit FastWing(Kernel kernel = best_kernel())
      : source_(kernel_function(kernel)), lane_(source_) {}
  FastWing(const FastWing&) = delete;
  FastWing& operator=(const FastWing&) = delete;

  Hooks hooks() { return {&source_, &lane_}; }

 private:
  ReadAheadSource source_;
  FastLane lane_;
};

}  // namespace pairscan
