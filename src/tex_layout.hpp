// Where the layout of TeX shows a brace group to go wrong: found only to
// say where a unit that has a problem went wrong, never whether it has one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "lisp_syntax.hpp"
#include "position.hpp"

namespace pairscan {

class Checker;

// Reads TeX as its writers lay out a brace group that runs over lines: the
// closing brace that begins a line stands in the column of the line that
// opened the group, or right of it. So a closing brace that begins a line
// left of the line of the opener it closes shows that the opener should
// have closed before it (its own closing brace left out). And where a
// closing brace finds no brace to close, or one of the wrong kind, the
// last closing brace before it that closed, in the middle of a line, a
// group opened on a line before, is likeliest to have closed that group
// too soon (an opening brace left out before it). Where the layout shows
// no such line, a group of lines that opened in the middle of a line,
// with more after it there, is likelier to have taken another's closing
// brace than one that ends its line. And a definition or a
// division of a document in column 0 stands outside every group: one
// still open there should have closed on the line of code before.
// Comments, escaped characters, \verb and verbatim environments are
// passed over as -syntax reads them.
class TeXLayoutReader {
 public:
  // The columns of lines told apart; the last stands for those right of it.
  static constexpr size_t kColumns = 16;
  // How far into the outermost group open at the end the reading looks,
  // and how far before the problem it begins.
  static constexpr int64_t kGroupReach = int64_t{4} << 20;
  static constexpr int64_t kProblemReach = int64_t{64} << 10;

  // Reads the characters after unit_start (an offset) up to the character
  // at end. outermost_open is the offset of the outermost brace open at
  // the end of the unit, problem that of the closer of the first counted
  // problem (-1: none).
  TeXLayoutReader(bool tabs_take_one, const LayoutCheckpoint& from, int64_t unit_start,
                  const Position& end, int64_t outermost_open, int64_t problem);
  void read(const uint8_t* data, size_t size);
  bool done() const {
    const int64_t at = cursor_.at().position.offset;
    return too_soon_.found || at >= end_.offset || at >= last_looked_at_ ||
           (first_in_outermost_.found && at >= problem_);
  }
  const LayoutCheckpoint& at() const { return cursor_.at(); }
  // Where the problem is a closer, the closer that closed too soon; else,
  // in the outermost group open at the end, the first opener that should
  // have closed before a line, or the first group of lines opened in the
  // middle of a line with more after it there; else, where that group is
  // still open at a definition or a division that begins a line in column
  // 0, the line of code before it, on which the group should have closed.
  LayoutHint place() const;

 private:
  enum class State : uint8_t {
    kText,
    kEscape,        // after a backslash
    kWord,          // in a control word
    kVerbArgument,  // in the argument of \verb, up to its delimiter
    kEnvironment,   // in the name after \begin
    kVerbatim,      // in a verbatim environment's body
    kComment,
  };
  struct Opener {
    Position at;
    int64_t indent;         // of its line
    bool followed = false;  // by more on its line
  };
  static constexpr uint16_t kCapacity = 512;
  static constexpr size_t kRoom = 24;

  void advance(int c, const Position& at);
  void text_character(int c, const Position& at);
  void end_word(int c, const Position& at);
  void close(const Position& at);

  InputCursor cursor_;
  int64_t unit_start_;
  Position end_;
  int64_t outermost_open_;
  int64_t problem_;
  // Past the problem and some way into the outermost group open at the
  // end, nothing tells more.
  int64_t last_looked_at_;
  State state_ = State::kText;

  bool at_line_start_ = true;
  int64_t line_indent_ = 0;
  Position line_first_{};  // the first character of the line that is no blank
  // The first characters of the last two lines of code, which begin
  // outside a comment.
  Position code_line_{};
  Position code_line_before_{};

  std::array<char, kRoom> word_{};  // a control word, or an environment's name
  size_t word_length_ = 0;
  bool word_begins_line_ = false;  // in column 0
  int verb_delimiter_ = 0;
  size_t verbatim_matched_ = 0;  // of "\end{name}"

  std::array<Opener, kCapacity> openers_{};
  uint16_t count_ = 0;
  uint32_t past_capacity_ = 0;

  // The last closer in the middle of a line that closed a group opened on
  // a line before (found: one was seen), as a hint that names its line and
  // the opener; and the last such closer of a group whose line began in
  // each column.
  LayoutHint mid_line_closer_;
  std::array<LayoutHint, kColumns> mid_line_closer_by_column_{};

  LayoutHint too_soon_;
  LayoutHint first_in_outermost_;
  LayoutHint ends_before_;
  LayoutHint followed_group_;
};

// Under -syntax in TeX, where the unit that ends has a problem and its
// input can be read again, writes where its layout shows it to go wrong.
void report_tex_layout(Checker& checker);

}  // namespace pairscan
