// The syntax of groff and nroff that -syntax reads: comments, escapes with
// their arguments, ignored blocks, control lines and the quotes of manual
// pages.
#pragma once

#include <cstdint>

namespace pairscan {

class Checker;
struct Position;

// After a backslash: '"' and "#" begin a comment that runs to the end of
// the line.
void on_nroff_comment(Checker& checker);
// After a backslash: an escape whose argument (a name, a bracketed name, a
// size or a delimited text) holds no delimiters.
void on_nroff_escape(Checker& checker);
// After a backslash and "f(" or "f[": the rest of a font's name.
void on_nroff_font_name(Checker& checker, const Position& backslash);
// After a backslash and "fI": a few delimiters in italics between two font
// changes are shown ("\fI[\fR"), and a double quote before the backslash
// begins a quoted word of characters in italics, as in "\fI[a\-z]\fP".
void on_nroff_italics(Checker& checker, const Position& backslash);
// After a backslash, "fB" and a delimiter: a few delimiters in bold
// between two font changes are shown, as in "\fB`\fP".
void on_nroff_bold_delimiter(Checker& checker, const Position& backslash);
// After a backslash: "e", a printed backslash, before the text of an
// escape that a page describes, or a bracket shown after it.
void on_nroff_printed_backslash(Checker& checker);
// An apostrophe: a control character at the start of a line, else a closing
// quote where a quotation is open, and nothing where none is.
void on_nroff_apostrophe(Checker& checker);
// A backquote, or two of them, opens a quotation.
void on_nroff_backquote(Checker& checker);
// Whether the closing parenthesis at closer ends a list label ("1)", "a)")
// that a manual page writes at the start of a line, in a font of its own
// ("\fB1)\fR") or as the first argument of a macro (".IP 1) 4"). The
// bytes from begin up to closer are known; begin_starts_line says whether
// a line starts at begin.
bool is_nroff_list_label(const uint8_t* begin, const uint8_t* closer, bool begin_starts_line);
// A period at the start of a line begins a control line; ".ig" skips the
// lines up to its end.
void on_nroff_period(Checker& checker);

}  // namespace pairscan
