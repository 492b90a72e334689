// The seams where the speed code plugs into the checker: where the bytes
// come from (a BlockSource) and what the scan loop may hand over (a
// FastPath). A checker without them reads and checks one character at a
// time; with them, its output is the same.
#pragma once

#include "block_source.hpp"

namespace pairscan {

class Checker;

// From the reader's next character on, a fast path does what the scan loop
// would do with each character, for as many as it can do exactly, and
// leaves the reader after the last of them.
class FastPath {
 public:
  // Readies it for an input checked by the rules in checker.rules.
  virtual void begin_input(Checker& checker) = 0;
  virtual void run(Checker& checker) = 0;

 protected:
  ~FastPath() = default;
};

struct Hooks {
  BlockSource* block_source = nullptr;
  FastPath* fast_path = nullptr;
};

}  // namespace pairscan
