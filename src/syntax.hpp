// What -syntax reads alike in every language: line comments with the
// suppression comments they may hold, possessives and list labels.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Whether the closing parenthesis at closer ends a list label ("a)", "1)",
// "ii)") that begins its line, white space before it at most. The bytes
// from begin up to closer are known; begin_starts_line says whether a
// line starts at begin.
bool is_list_label(const uint8_t* begin, const uint8_t* closer, bool begin_starts_line);

// Whether the closing parenthesis at closer ends an emoticon (":)", ";)",
// ":-)", ";-)", ":\-)"); the bytes from begin up to closer are those before it.
bool is_emoticon(const uint8_t* begin, const uint8_t* closer);

// Prose's angle brackets (see prose_angle_opens).
void on_prose_less_than(Checker& checker);
void on_prose_greater_than(Checker& checker);

}  // namespace pairscan
