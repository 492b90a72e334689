// BibTeX under -syntax: what stands outside entries, which BibTeX reads as
// a comment, "@comment", and the closing braces of entries that show a
// field to be damaged.
#pragma once

#include <cstdint>

#include "handlers.hpp"

namespace pairscan {

class Checker;
class Reader;

// An at sign: it may start an entry (on_at). "@comment" starts none: the
// block of braces or parentheses after it is a comment.
void on_bibtex_at_sign(Checker& checker);

// A closing brace, with what the closing braces of entries show (see
// entry_closer_shows_damage).
void on_bibtex_close_brace(Checker& checker);

// The most blanks after a brace that stands alone on its line.
constexpr int kLoneBraceBlanks = 8;

// Whether a closing brace after before stands alone on its line: nothing
// but a few blanks after it. 1 or 0, or kNotKnownHere (see handlers.hpp).
template <typename Lookahead>
int stands_alone_on_line(int before, Lookahead&& next) {
  if (before == kNotKnownHere) return kNotKnownHere;
  if (before != '\n' && before != '\r') return 0;
  for (int k = 1; k <= kLoneBraceBlanks + 1; ++k) {
    const int c = next(k);
    if (c == kNotKnownHere) return kNotKnownHere;
    // A line end, or the end of the input.
    if (c == '\n' || c == '\r' || c < 0) return 1;
    if (c != ' ' && c != '\t') return 0;
  }
  return 0;
}

// Whether a closing brace after before shows a field of its entry to be
// damaged, where depth openers are open in an entry in braces (see
// delimited_entry_depth): it would close the entry, yet a comma follows
// it, so that it closes a field whose opening brace is missing; or it
// stands alone on its line, as an entry's closer does, yet more than the
// entry's opener is open, which a field left open. 1 or 0, or
// kNotKnownHere.
template <typename Lookahead>
int entry_closer_shows_damage(uint16_t depth, int before, Lookahead&& next) {
  if (depth == 1) {
    const int after = next(1);
    return after == kNotKnownHere ? kNotKnownHere : after == ',' ? 1 : 0;
  }
  return depth >= 2 ? stands_alone_on_line(before, next) : 0;
}

// Whether the opener read last, a parenthesis, opens an entry: an at sign
// and an entry type stand before it.
bool opens_entry_here(const Reader& reader);

}  // namespace pairscan
