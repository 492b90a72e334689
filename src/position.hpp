// The source position of a character, as the reader counts it.
#pragma once

#include <cstdint>

namespace pairscan {

struct Position {
  int64_t offset = 0;  // ordinal of the character in the input, from 1
  int64_t column = 0;  // 0 for a line feed and before the first character
  int64_t line = 1;    // a line feed belongs to the line that it opens
  int16_t delimiter = 0;
};

// The column of a tab that follows the character at column: a tab moves to
// the next multiple of 8, and one at a multiple of 8 takes no width.
constexpr int64_t column_of_tab(int64_t column) { return (column + 7) & ~int64_t{7}; }

}  // namespace pairscan
