#include "lisp_syntax.hpp"

#include <array>
#include <cstddef>

#include "char_class.hpp"
#include "checker.hpp"
#include "handlers.hpp"
#include "syntax.hpp"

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

// The most blanks before a comment that goes on the comment of the line
// before it.
constexpr size_t kMostBlanksBeforeComment = 80;

// Whether the line after a comment holds nothing but a comment, after
// blanks at most: if so its line feed, its blanks and its semicolon are
// read. Such a line is no empty line, so its line feed has nothing to do.
bool comment_goes_on(Reader& reader) {
  Reader::Buffered buffered;
  if (reader.buffered(buffered) && buffered.data[buffered.next] == '\n') {
    const size_t first = buffered.next + 1;
    const size_t after = skip_blanks(buffered.data, first, buffered.end);
    if (after < buffered.end) {
      if (buffered.data[after] != ';' || after - first > kMostBlanksBeforeComment) return false;
      for (size_t k = buffered.next; k <= after; ++k) reader.get_char();
      return true;
    }
  }
  // Where the buffer does not show it, the line is read and given back.
  if (reader.peek_char() != '\n') return false;
  // The line feed, then one blank more than may come before a comment.
  std::array<int, kMostBlanksBeforeComment + 2> read;
  size_t count = 0;
  read[count++] = reader.get_char();
  int c = reader.get_char();
  while ((c == ' ' || c == '\t') && count < read.size()) {
    read[count++] = c;
    c = reader.get_char();
  }
  if (c == ';' && count - 1 <= kMostBlanksBeforeComment) return true;
  reader.unget_char(c);
  while (count > 0) reader.unget_char(read[--count]);
  return false;
}

}  // namespace

void on_lisp_comment(Checker& checker) {
  Reader& reader = checker.reader;
  do {
    skip_line_comment(checker);
  } while (comment_goes_on(reader));
  // In a comment a backslash escapes nothing, not even the line feed after
  // it: that one is read here, as the scan loop reads one not escaped.
  if (reader.cur_char == '\\' && reader.peek_char() == '\n') {
    reader.get_char();
    on_newline(checker);
  }
}

void on_lisp_string(Checker& checker) {
  static constexpr Reader::StopBytes kStops("\"\\");
  Reader& reader = checker.reader;
  const Position start = reader.position;
  for (;;) {
    const int c = reader.skip_until(kStops);
    if (c == kEndOfInput) break;
    reader.get_char();
    if (c == '"') return;
    // A backslash escapes the character after it, a double quote or a line
    // end alike.
    if (reader.get_char() == kEndOfInput) break;
  }
  report_unclosed_region(checker, start, "string \"");
}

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
