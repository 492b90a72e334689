// Lisp's syntax as -syntax reads it, alike in Emacs Lisp, Common Lisp and
// Scheme: block comments, strings and character literals, whose brackets
// and quotes are text. A semicolon's comment is a line comment of every
// language's kind; "#\(" needs nothing of its own, since the backslash
// escapes what follows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "position.hpp"

namespace pairscan {

class Checker;

// "#|" begins a block comment, which runs up to the "|#" that matches it:
// block comments nest.
void on_lisp_sharp_sign(Checker& checker);

// A question mark that begins a token is Emacs Lisp's character literal:
// the character after it ("?(") is no delimiter, nor is the last of an
// escape sequence with modifiers ("?\C-(", "?\^(", "?\M-\C-(").
void on_lisp_character(Checker& checker);

// Where the indentation of Lisp code shows a form to close: found only to
// say where a unit that has a problem went wrong, never whether it has one.
// Code is indented inside its forms, so a code line that starts at or left
// of the column of the innermost opener still open shows that the opener
// should have closed on the code line before it; and a code line indented
// past an opener that the line before it closed shows that it closed there
// too soon. The first such line of the first top-level form that goes
// wrong (it spills over to a line in column 0, holds a closer with nothing
// to close, or is still open at the end of the unit) is the place.
struct LayoutHint {
  bool found = false;
  bool should_close = false;  // else: should not close on the line
  Position line;              // the first code character of the line
  Position opener;
};

class LispLayoutReader {
 public:
  // Reads the unit from the character after start up to end, as the
  // reader counts them (columns by its rule for tabs).
  LispLayoutReader(bool tabs_take_one, const Position& start, const Position& end);
  // Reads the next bytes of the input, from its first.
  void read(const uint8_t* data, size_t size);
  // Whether the place is known, or the unit read to its end.
  bool done() const { return final_.found || position_.offset >= end_.offset; }
  LayoutHint place() const;

 private:
  enum class State : uint8_t {
    kCode,
    kEscape,  // after a backslash in code, or a character literal's "?\"
    kCharacter,
    kSharpSign,
    kString,
    kStringEscape,
    kLineComment,
    kBlockComment,
  };
  struct Opener {
    Position at;
    int64_t indent;  // its column, with tabs moving to the next multiple of 8
  };
  static constexpr uint16_t kCapacity = 1023;

  void advance(int c);
  void code_character(int c, int before);
  void code_line_begins(int first);
  void suspect(bool should_close, const Position& opener);
  void open(int c);
  void close(int c);

  bool tabs_take_one_;
  Position end_;
  Position start_;
  Position position_{0, 0, 1, 0};
  // Columns with tabs moving to the next multiple of 8: of the next
  // character, of the character read, and of the current line's first.
  int64_t indent_ = 0;
  int64_t character_indent_ = 0;
  int64_t line_indent_ = 0;
  int previous_ = '\n';
  bool after_carriage_return_ = false;
  State state_ = State::kCode;
  int previous_in_comment_ = 0;
  uint16_t comment_depth_ = 0;
  bool at_line_start_ = true;

  std::array<Opener, kCapacity> openers_{};
  uint16_t count_ = 0;
  uint16_t reached_ = 0;  // openers_ holds data below it

  bool have_line_ = false;
  Position line_start_{};  // of the last code line
  uint16_t count_at_line_start_ = 0;
  bool form_went_wrong_ = false;
  LayoutHint form_hint_;
  LayoutHint final_;
};

// Under -syntax, where the unit that ends has a problem and its input can
// be read again, writes where its indentation shows it to go wrong.
void report_lisp_layout(Checker& checker);

}  // namespace pairscan
