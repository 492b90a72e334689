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

// Fills the fast path's tables from the input's rules.
void build_lane_table(Checker& checker);

// Runs the lane from the reader's next byte; does nothing when characters
// are pushed back or the buffer is empty.
void run_fast_lane(Checker& checker);

}  // namespace pairscan
