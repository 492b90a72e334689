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

}  // namespace pairscan
