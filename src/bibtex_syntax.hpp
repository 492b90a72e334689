// BibTeX under -syntax: what stands outside entries, which BibTeX reads as
// a comment, "@comment", and the closing braces of entries that show a
// field to be damaged.
#pragma once

#include <cstdint>

#include "char_class.hpp"
#include "handlers.hpp"

namespace pairscan {

class Checker;
class Reader;
struct Position;

// An at sign: it may start an entry (on_at). "@comment" starts none: the
// block of braces or parentheses after it is a comment.
void on_bibtex_at_sign(Checker& checker);

// A percent sign: outside field values it begins a comment up to the end
// of its line, as biber and most tools read it; in them it is text.
void on_bibtex_percent(Checker& checker);

// The argument of "\\url" after its name, read as TeX reads it: in braces,
// which nest, up to the closing one. BibTeX breaks long lines, so it may go
// on over the lines of its field; an empty line or an at sign at the start
// of a line ends it unclosed.
void on_bibtex_url(Checker& checker, const Position& start);

// A backquote: TeX's (on_tex_backquote), but that a quotation which a
// right quotation mark of UTF-8 closes on its line of the field (U+2019
// after "`", U+201D after "``") is text, as TeX prints it.
void on_bibtex_backquote(Checker& checker);

// A dollar: TeX's (on_tex_dollar) in entries, text outside them.
void on_bibtex_dollar(Checker& checker);

// An opening brace, which may open an entry (see note_entry_opener).
void on_bibtex_open_brace(Checker& checker);

// A closing brace, with what the closing braces of entries show (see
// entry_closer_shows_damage).
void on_bibtex_close_brace(Checker& checker);

// The look-ahead of the rules below: the most blanks around a closing
// brace alone on its line, the most white space between an entry's closer
// and the at sign of the next, and the farthest any of them looks.
constexpr int kLoneBraceBlanks = 8;
constexpr int kEntryGap = 16;
constexpr int kFarthestLook = 2 * kLoneBraceBlanks + 3;

// Whether only a few blanks stand from next(k) on up to the end of the
// line or of the input. 1 or 0, or kNotKnownHere (see handlers.hpp).
template <typename Lookahead>
[[gnu::always_inline]] inline int rest_of_line_blank(Lookahead& next, int k) {
  for (const int most = k + kLoneBraceBlanks; k <= most; ++k) {
    const int c = next(k);
    if (c == kNotKnownHere) return kNotKnownHere;
    if (c == '\n' || c == '\r' || c < 0) return 1;
    if (c != ' ' && c != '\t') return 0;
  }
  return 0;
}

// Whether a closing brace after before stands alone on its line.
template <typename Lookahead>
[[gnu::always_inline]] inline int stands_alone_on_line(int before, Lookahead&& next) {
  if (before == kNotKnownHere) return kNotKnownHere;
  if (before != '\n' && before != '\r') return 0;
  return rest_of_line_blank(next, 1);
}

// Whether, after a closing brace that ends its line (next(1) is the line
// end), the next line holds a closing brace alone.
template <typename Lookahead>
[[gnu::always_inline]] inline int lone_brace_line_follows(Lookahead& next) {
  int k = 2;
  int c = next(k);
  for (const int most = k + kLoneBraceBlanks; (c == ' ' || c == '\t') && k < most;) c = next(++k);
  if (c == kNotKnownHere) return kNotKnownHere;
  return c == '}' ? rest_of_line_blank(next, k + 1) : 0;
}

// Whether only a little white space stands after a closing brace before an
// at sign or the end of the input: the brace ends the text of an entry.
template <typename Lookahead>
[[gnu::always_inline]] inline int ends_entry_text(Lookahead&& next) {
  for (int k = 1; k <= kEntryGap + 1; ++k) {
    const int c = next(k);
    if (c == kNotKnownHere) return kNotKnownHere;
    if (c == '@' || c < 0) return 1;
    if (!is_white(c)) return 0;
  }
  return 0;
}

// Whether a closing brace after before shows a field of its entry to be
// damaged, where depth openers are open in an entry in braces (see
// delimited_entry_depth). Where it would close the entry, a comma after it,
// or a line after it that holds a closing brace alone, shows that it closes
// a field whose opening brace is missing; but one that begins its line and
// whose comma only the next entry or the end follows closes the entry, as
// BibTeX reads the comma outside entries as a comment ("},"). Where more
// than the entry's opener is open, its standing alone on its line, or just
// before the next entry or the end, shows that it closes the entry and that
// a field was left open. 1 or 0, or kNotKnownHere.
template <typename Lookahead>
[[gnu::always_inline]] inline int entry_closer_shows_damage(uint16_t depth, int before,
                                                            Lookahead&& next) {
  if (depth == 1) {
    const int after = next(1);
    if (after == kNotKnownHere) return kNotKnownHere;
    if (after == ',') {
      if (before == kNotKnownHere) return kNotKnownHere;
      if (before != '\n' && before != '\r') return 1;
      const int ends = ends_entry_text([&next](int k) { return next(k + 1); });
      if (ends == kNotKnownHere) return kNotKnownHere;
      return ends == 1 ? 0 : 1;
    }
    return after == '\n' || after == '\r' ? lone_brace_line_follows(next) : 0;
  }
  if (depth < 2) return 0;
  const int alone = stands_alone_on_line(before, next);
  return alone != 0 ? alone : ends_entry_text(next);
}

// The most bytes that the look behind an opener reads: fewer than the
// reader keeps of the bytes before a character.
constexpr int kEntryTypeLook = 30;

// Whether an at sign and an entry type, with a little white space around
// the type, stand before an opener; before(1) is the byte right before it,
// and a byte before the input is none. 1 or 0, or kNotKnownHere.
template <typename Lookbehind>
[[gnu::always_inline]] inline int follows_entry_type(Lookbehind&& before) {
  int k = 1;
  int c = before(k);
  while (is_white(c) && k < kEntryTypeLook) c = before(++k);
  const int type_end = k;
  while (is_letter(c) && k < kEntryTypeLook) c = before(++k);
  if (c == kNotKnownHere) return kNotKnownHere;
  if (k == type_end || is_letter(c)) return 0;
  while (is_white(c) && k < kEntryTypeLook) c = before(++k);
  if (c == kNotKnownHere) return kNotKnownHere;
  return c == '@' ? 1 : 0;
}

// Whether, in BibTeX, the closing parenthesis at closer ends a list label
// that begins a field value, right after its opening brace or double
// quote ("{C) Ketone aus Olefinen}"), where nothing but the entry and the
// field is open; the bytes from begin up to closer are those before it.
// Elsewhere in a value a line break is BibTeX's own, and "2)" after one
// may be a "(2)" that lost its opener.
[[gnu::noinline]] bool closes_field_label(const Checker& checker, const uint8_t* begin,
                                          const uint8_t* closer);

// Whether the opener read last, a parenthesis, opens an entry (see
// follows_entry_type).
bool opens_entry_here(const Reader& reader);

}  // namespace pairscan
