// The handlers that know the languages: quotes (with the apostrophe's word
// tests and BibTeX strings), math, BibTeX entries, pages and paragraphs.
#pragma once

#include <cstddef>

#include "char_class.hpp"

namespace pairscan {

class Checker;

struct Position;
struct Settings;

void on_apostrophe(Checker& checker);
void on_backquote(Checker& checker);
void on_double_quote(Checker& checker);
void on_dollar(Checker& checker);
void on_at(Checker& checker);
// After a backslash: "*" and "(" begin a string reference in Nroff, where
// the "(" is no delimiter.
void on_string_reference(Checker& checker);
void on_form_feed(Checker& checker);
void on_newline(Checker& checker);
void paragraph_check(Checker& checker);
// Whether paragraph_check does nothing at all under the settings.
bool empty_lines_do_nothing(const Settings& settings);

// The rules below look past the character they run for through a
// look-ahead: next(k) is the character k places on (1 the next one), or
// kNotKnownHere where the one who looks cannot say without reading on. The
// reader always can; the fast path's window cannot past its buffer, and
// then leaves the character to the scan loop.
constexpr int kNotKnownHere = -2;

// Whether an apostrophe after before belongs to a word rather than a
// quotation: a contraction (letter ' letter), a possessive after a brace
// group (}'s), an abbreviated year (white space ' digit) or a lone s or t
// between white space. 1 or 0, or kNotKnownHere.
template <typename Lookahead>
int apostrophe_in_word(int before, Lookahead&& next) {
  if (!is_letter(before) && before != '}' && !is_white(before)) return 0;
  const int first = next(1);
  if (first == kNotKnownHere) return kNotKnownHere;
  if (is_letter(before)) return is_letter(first) ? 1 : 0;
  if (before == '}') return first == 's' ? 1 : 0;
  if (is_digit(first)) return 1;
  if (first != 's' && first != 't') return 0;
  const int second = next(2);
  if (second == kNotKnownHere) return kNotKnownHere;
  return is_white(second) ? 1 : 0;
}

// Whether, under -syntax, the quote before next quotes a delimiter alone,
// as in '(' or `)', a run of up to three of one ('((' or `]]'), or a
// double quote (`"'): the number of characters that follow the quote up
// to the closing one and it included, which are text, or 0 where it does
// not; kNotKnownHere where next cannot tell.
template <typename Lookahead>
int quotes_a_delimiter(Lookahead&& next) {
  const int first = next(1);
  if (first == kNotKnownHere) return kNotKnownHere;
  if (first != '(' && first != ')' && first != '[' && first != ']' && first != '{' &&
      first != '}' && first != '<' && first != '>' && first != '"') {
    return 0;
  }
  for (int k = 2; k <= 4; ++k) {
    const int c = next(k);
    if (c == kNotKnownHere) return kNotKnownHere;
    if (c == '\'' || c == '`') return k;
    if (c != first || k == 4 || first == '"') return 0;
  }
  return 0;
}

// Whether, in Lisp, an apostrophe after before is the quote operator,
// which does nothing.
inline bool lisp_quote_operator_after(int before) { return is_white(before) || before == '('; }

// The blank-line detector's bound: it reads at most this many blanks after
// a line feed, and gives them back with the character after them, which
// the pushback must hold.
constexpr size_t kBlankRunLimit = 2048;

// What the blank-line detector does after a line feed followed by blanks
// blanks (spaces and tabs; more than kBlankRunLimit need not be counted)
// and then next, a character that is no blank, or end of input.
enum class LineStart {
  kNotBlank,       // all of it is given back
  kEmptyLine,      // the blanks and the line feed are consumed: an empty line
  kEndOfInput,     // the blanks are consumed
  kTooManyBlanks,  // more is given back than the pushback holds
};
constexpr LineStart line_start(size_t blanks, int next) {
  if (blanks > kBlankRunLimit) return LineStart::kTooManyBlanks;
  if (next == '\n') return LineStart::kEmptyLine;
  if (next < 0) return LineStart::kEndOfInput;
  return blanks == kBlankRunLimit ? LineStart::kTooManyBlanks : LineStart::kNotBlank;
}

}  // namespace pairscan
