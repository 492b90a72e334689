// What -syntax reads alike in every language: line comments with the
// suppression comments they may hold, possessives and list labels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "stacks.hpp"

namespace pairscan {

class Checker;

// Skips the rest of a line comment, up to its line feed (left unread), and
// acts on the suppression comment it holds: "pairscan: ignore" silences
// the reports of its line, "pairscan: off" skips everything up to the line
// that holds "pairscan: on".
void skip_line_comment(Checker& checker);

// Whether the bytes from up to to of a line comment, ending before its
// line feed, are all that skip_line_comment would read: no carriage
// return (a line end of its own) and no suppression comment, and no
// escape character last, whose line feed on_line_comment reads itself.
bool plain_line_comment(const uint8_t* data, size_t from, size_t to);
// The first two without the last: where a whole buffer holds nothing that
// comments read, no comment in it does.
bool holds_nothing_comments_read(const uint8_t* data, size_t size);
inline bool comment_ends_in_escape(const uint8_t* data, size_t from, size_t to) {
  return to > from && (data[to - 1] == '\\' || data[to - 1] == '@');
}

// Whether the closing parenthesis at closer ends a list label: one that
// begins its line, white space before it at most ("a)", "1)", "ii)"), or
// one in running text, after a blank, that starts a list after a colon
// ("two things: 1) ..."), goes on from the label read last in the unit
// ("..., 2) ...", "a) ... and b) ..."), or names a numbered item's part
// ("3b)"). Any other "2)" in running text may be a "(2)" that lost its
// opener. The bytes from begin up to closer are known; begin_starts_line
// says whether a line starts at begin. A label is noted in last, the
// numbered ones first, the lettered ones second.
bool is_list_label(const uint8_t* begin, const uint8_t* closer, bool begin_starts_line,
                   std::array<ListLabel, 2>& last);
// The same with no labels read before: a label that begins its line.
bool is_list_label(const uint8_t* begin, const uint8_t* closer, bool begin_starts_line);

// Whether the closing parenthesis at closer ends an emoticon (":)", ";)",
// ":-)", ";-)", ":\-)"); the bytes from begin up to closer are those before it.
bool is_emoticon(const uint8_t* begin, const uint8_t* closer);

// Prose's angle brackets (see prose_angle_opens).
void on_prose_less_than(Checker& checker);
void on_prose_greater_than(Checker& checker);

// Prose's backquotes: three at the start of a line open a fenced block of
// code, as in Markdown, that three more at the start of a line close. Its
// brackets are checked; its quote characters are characters of the code,
// and its empty lines end no paragraph. One left open is reported where it
// began. Any other backquote is a quote, unless it names the character
// alone, one or two of them before white space or punctuation.
// stands alone
void on_prose_backquote(Checker& checker);
// A backquote after a backslash closes the quotation of code that a
// backquote opened, if one is open: a backslash is no escape in code.
void on_prose_escaped_backquote(Checker& checker);

// After a backslash, an opening bracket begins a named character of groff
// ("\[bu]", "\[u2662]", "\[]"), read up to its closing bracket on the same
// line, within a few bytes, with no other bracket or backslash before it:
// the closing bracket is text too. Any other escaped bracket opens nothing.
void on_prose_escaped_bracket(Checker& checker);

// Prose's double quotes: one between a letter and a vowel is a letter's
// umlaut (TeX's J"org), one that quotes a delimiter alone ("[") is text,
// with the delimiter and the quote after it, and in fenced code they are
// characters of the code.
void on_prose_double_quote(Checker& checker);

}  // namespace pairscan
