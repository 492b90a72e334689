// Lisp's syntax as -syntax reads it, alike in Emacs Lisp, Common Lisp and
// Scheme: block comments, strings and character literals, whose brackets
// and quotes are text. A semicolon's comment is a line comment of every
// language's kind; "#\(" needs nothing of its own, since the backslash
// escapes what follows it.
#pragma once

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "position.hpp"

namespace pairscan {

class Checker;

// A string runs to the next double quote that no backslash escapes,
// across lines. The text of one that spans lines (a docstring, a message)
// is prose, whose brackets pair: a closer that meets an opener of the
// other kind, or none, is reported. Prose's own closers are no mistake: a
// list label ("1)", also in running text), an emoticon, a closer alone
// between blanks that closes no opener of its kind ("the closer ] is"),
// the end of a half-open range ("[FROM, TO)"), and any closer with
// nothing open on the string's first line (the text goes on with code
// that began before it: "")\n""). Nor are brackets that are characters:
// quoted without white space ("`('", "'('"), in a string quoted in the
// text on one line ("\"(\""), or named by a character literal ("?(",
// "?\\("). A string that holds a regexp's group or alternative ("\\(",
// "\\|") is code, which is not read so.
void on_lisp_string(Checker& checker);

// "#|" begins a block comment, which runs up to the "|#" that matches it:
// block comments nest.
void on_lisp_sharp_sign(Checker& checker);

// A question mark that begins a token is Emacs Lisp's character literal:
// the character after it ("?(") is no delimiter, nor is the last of an
// escape sequence with modifiers ("?\C-(", "?\^(", "?\M-\C-(").
void on_lisp_character(Checker& checker);

// Where the indentation of Lisp code shows a form to close: found only to
// say where a unit that has a problem went wrong, never whether it has one.
struct LayoutHint {
  bool found = false;
  bool should_close = false;  // else: should not close on the line
  Position line;              // the first code character of the line
  Position opener;
};

// How far an input has been read again: byte is the index of the next
// byte, position that of the character before it.
struct LayoutCheckpoint {
  int64_t byte = 0;
  Position position{0, 0, 1, 0};
  int64_t indent = 0;  // the column of the next character, tabs at multiples of 8
  bool after_carriage_return = false;
};

// Reads an input again, character by character as the reader does: a
// carriage return is a line feed, and one before a line feed folds into it;
// columns by the reader's rule for tabs.
class InputCursor {
 public:
  InputCursor(bool tabs_take_one, const LayoutCheckpoint& from)
      : tabs_take_one_(tabs_take_one), at_(from) {}
  const LayoutCheckpoint& at() const { return at_; }
  // Takes the byte b: false where it folds into the carriage return before
  // it; else the character it is, c, now at at().position.
  bool take(int b, int& c);
  // Takes size bytes with no carriage return among them and no character
  // to look at.
  void pass_over(const uint8_t* data, size_t size);
  // The column of the character taken last, tabs at multiples of 8.
  int64_t indent_before() const { return indent_before_; }

 private:
  bool tabs_take_one_;
  LayoutCheckpoint at_;
  int64_t indent_before_ = 0;
};

// Reads the input again from where from stands, the bytes given to reader
// until it is done; input is a Checker::Rereadable.
template <typename Input, typename Reader>
void read_again(const Input& input, Reader& reader) {
  if (input.data != nullptr) {
    const auto from = static_cast<size_t>(reader.at().byte);
    if (from < input.size) reader.read(input.data + from, input.size - from);
    return;
  }
  std::array<uint8_t, 16384> bytes;
  while (!reader.done()) {
    const ssize_t got =
        ::pread(input.fd, bytes.data(), bytes.size(), input.file_start + reader.at().byte);
    if (got <= 0) return;
    reader.read(bytes.data(), static_cast<size_t>(got));
  }
}

// Reads Lisp code as an editor indents it: the code of a form is indented
// past the column of its opener. So a code line that starts at or left of
// the column of the innermost opener still open shows that the opener
// should have closed on the code line before it; and a code line indented
// past an opener that the line before it closed shows that it closed there
// too soon. The first such line after the last top-level form that began
// cleanly (in column 0, nothing open) is the place, once the reading goes
// wrong (a closer with nothing to close or of the wrong kind) or ends with
// an opener open.
class LispLayoutReader {
 public:
  // Reads the code after from (the start of a line, or of a unit) as
  // forms at the top level, up to the character at end or the end of the
  // line last_line at most. With first_is_final, the first line where the
  // indentation shows a form to close is the place.
  LispLayoutReader(bool tabs_take_one, const LayoutCheckpoint& from, const Position& end,
                   int64_t last_line, bool first_is_final);
  void read(const uint8_t* data, size_t size);
  bool done() const {
    const Position& at = cursor_.at().position;
    return final_.found || at.offset >= end_.offset || at.line > last_line_;
  }
  LayoutHint place() const;
  const LayoutCheckpoint& at() const { return cursor_.at(); }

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
  void code_character(int c, int before, int64_t indent);
  void code_line_begins(int first, int64_t indent);
  void suspect(bool should_close, const Position& opener);
  void open(int c, int64_t indent);
  void close(int c);

  InputCursor cursor_;
  Position end_;
  int64_t last_line_;
  bool first_is_final_;
  int previous_ = '\n';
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
