// The syntax of groff and nroff that -syntax reads: comments, escapes with
// their arguments, ignored blocks, control lines and the quotes of manual
// pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "char_class.hpp"
#include "handlers.hpp"
#include "reader.hpp"

namespace pairscan {

class Checker;
struct Position;

// What a control line asks of the scan loop, as the bytes after its
// control character tell.
enum class NroffRequest : uint8_t {
  kText,      // nothing: its name and arguments are read as text
  kElse,      // "el": its text is the other branch of an "ie"
  kIgnore,    // "ig": the lines up to its end are skipped
  kMacro,     // "de", "am" and their kin: a macro's body follows
  kString,    // "ds", "as" and their kin: a string's definition follows
  kRegister,  // "nr": a register's name may be any characters
  kBracket,   // a macro whose first argument begins with a bracket
  kNotKnown,  // the look-ahead cannot tell
};

// A request's name of up to four characters, packed into a number.
constexpr uint32_t nroff_request_name(std::string_view name) {
  uint32_t packed = 0;
  for (const char c : name) packed = packed << 8 | static_cast<uint8_t>(c);
  return packed;
}

// The request of a control line, as groff reads its name: blanks, up to
// four letters (or "1"), ended by a line end, a space or a backslash.
// next(k) is the k-th byte after the control character, kEndOfInput at
// the end and kNotKnownHere where it cannot tell; it is asked for each k
// from 1 on, one after another, up to the byte after the name (and the
// blanks after it, where a macro's argument may begin with a bracket).
template <typename Lookahead>
[[gnu::always_inline]] inline NroffRequest nroff_request(Lookahead&& next) {
  const auto blank = [](int c) { return c == ' ' || c == '\t'; };
  int k = 1;
  int c = next(k);
  while (blank(c)) c = next(++k);
  uint32_t name = 0;
  size_t length = 0;
  for (; length < 4 && (is_letter(c) || c == '1'); ++length) {
    name = name << 8 | static_cast<uint32_t>(c);
    c = next(++k);
  }
  if (c == kNotKnownHere) return NroffRequest::kNotKnown;
  if (c != '\n' && c != kEndOfInput && c != ' ' && c != '\\') return NroffRequest::kText;
  switch (name) {
    case nroff_request_name("el"):
      return NroffRequest::kElse;
    case nroff_request_name("ig"):
      return NroffRequest::kIgnore;
    case nroff_request_name("de"):
    case nroff_request_name("de1"):
    case nroff_request_name("am"):
    case nroff_request_name("am1"):
      return NroffRequest::kMacro;
    case nroff_request_name("ds"):
    case nroff_request_name("ds1"):
    case nroff_request_name("as"):
    case nroff_request_name("as1"):
      return NroffRequest::kString;
    case nroff_request_name("nr"):
      return NroffRequest::kRegister;
    default:
      break;
  }
  if (length == 0 || !blank(c)) return NroffRequest::kText;
  while (blank(c)) c = next(++k);
  if (c == kNotKnownHere) return NroffRequest::kNotKnown;
  const bool bracket = c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}';
  return bracket ? NroffRequest::kBracket : NroffRequest::kText;
}

// After a backslash: an escape whose argument (a name, a bracketed name, a
// size or a delimited text) holds no delimiters.
void on_nroff_escape(Checker& checker);
// The look of on_nroff_escape, the escape's letter right before from (see
// WordLook): it has work where the name it reads is a bracket that opens
// no name, a printed backslash's before a bracket shown after it, or an
// apostrophe's where a quotation is open.
int nroff_escape_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                      size_t& resume);
// After a backslash and "f(" or "f[": the rest of a font's name.
void on_nroff_font_name(Checker& checker, const Position& backslash);
// The look of on_nroff_font_name (see WordLook): it has work where "["
// opens no name, which it gives back.
int nroff_font_name_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                         size_t& resume);
// After a backslash and "fI": a few delimiters in italics between two font
// changes are shown ("\fI[\fR"), and a double quote before the backslash
// begins a quoted word of characters in italics, as in "\fI[a\-z]\fP".
void on_nroff_italics(Checker& checker, const Position& backslash);
// The look of on_nroff_italics (see WordLook): it has work after a double
// quote, and before a delimiter that may be shown.
int nroff_italics_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                       size_t& resume);
// After a backslash, "fB" and a delimiter: a few delimiters in bold
// between two font changes are shown, as in "\fB`\fP".
void on_nroff_bold_delimiter(Checker& checker, const Position& backslash);
// After a backslash: "e", a printed backslash, before the text of an
// escape that a page describes, or a bracket shown after it.
void on_nroff_printed_backslash(Checker& checker);
// The look of on_nroff_printed_backslash (see WordLook): it has work
// before a bracket shown after it.
int nroff_printed_backslash_look(const Checker& checker, const uint8_t* data, size_t from,
                                 size_t end, size_t& resume);
// An apostrophe: a control character at the start of a line, else a closing
// quote where a quotation is open, and nothing where none is.
void on_nroff_apostrophe(Checker& checker);
// The look of on_nroff_apostrophe (see ByteLook): it has work on a control
// line whose request has some, before a bracket or a font change that may
// show a bracket quoted alone, and where a quotation is open.
int nroff_apostrophe_look(const Checker& checker, const uint8_t* data, size_t at, size_t end,
                          int before, size_t& resume);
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
