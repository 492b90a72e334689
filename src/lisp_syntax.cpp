#include "lisp_syntax.hpp"

#include "char_class.hpp"
#include "checker.hpp"

namespace pairscan {

namespace {

// Whether a token begins after before: a symbol goes on through a question
// mark ("null?", "foo?bar"), but after white space, a bracket, a quote
// operator or the dot of a pair ("(?{ .?})") a new object starts.
bool starts_token(int before) {
  return is_white(before) || before == '(' || before == ')' || before == '[' || before == ']' ||
         before == '\'' || before == '`' || before == ',' || before == '.';
}

// The modifiers of a character: "\C-" (control), "\M-" (meta), "\S-"
// (shift), "\H-" (hyper), "\s-" (super) and "\A-" (alt).
bool is_modifier(int c) {
  return c == 'C' || c == 'M' || c == 'S' || c == 'H' || c == 's' || c == 'A';
}

}  // namespace

void on_lisp_sharp_sign(Checker& checker) {
  static constexpr Reader::StopBytes kStops("|#");
  Reader& reader = checker.reader;
  if (reader.peek_char() != '|') return;
  const Position start = reader.position;
  reader.get_char();
  for (int depth = 1; depth > 0;) {
    const int c = reader.skip_until(kStops);
    if (c == kEndOfInput) {
      report_unclosed_region(checker, start, "comment #|");
      return;
    }
    reader.get_char();
    const int after = reader.peek_char();
    if (c == '|' && after == '#') {
      reader.get_char();
      --depth;
    } else if (c == '#' && after == '|') {
      reader.get_char();
      ++depth;
    }
  }
}

void on_lisp_character(Checker& checker) {
  Reader& reader = checker.reader;
  if (!starts_token(reader.prev_char)) return;
  for (;;) {
    const int c = reader.peek_char();
    if (c == kEndOfInput || c == '\n') return;
    reader.get_char();
    if (c != '\\') return;
    const int escaped = reader.peek_char();
    if (escaped == '^') {
      // "\^x" is control-x: the character after the caret, or an escape,
      // comes next.
      reader.get_char();
      continue;
    }
    if (!is_modifier(escaped)) {
      // Left to the scan loop, which takes it as escaped, as it takes the
      // second of "\\" as no escape.
      return;
    }
    reader.get_char();
    if (reader.peek_char() != '-') return;  // "\s" is a space, "\C" itself
    reader.get_char();
  }
}

}  // namespace pairscan
