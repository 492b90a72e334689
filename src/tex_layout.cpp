/*
 * Reads a TeX unit that has a problem a second time and picks at most one place where its brace
 * groups seem to go wrong. report_tex_layout chooses where the reading starts and feeds the bytes
 * to read, which notes where a line begins before it hands the character to the state machine in
 * advance. Braces in plain text push and pop openers, and a pop of a group that spans lines may
 * leave candidate hints in the reader's fields. Once the reading stops, place ranks them.
 */
#include "tex_layout.hpp"

#include <algorithm>
#include <string_view>

#include "char_class.hpp"
#include "checker.hpp"
#include "stacks.hpp"
#include "tex_syntax.hpp"

namespace pairscan {

namespace {

// Whether the control word, in column 0, begins a definition or a
// division of a document, which stand outside every brace group.
bool begins_top_level(std::string_view word) {
  // The longest name, RenewDocumentEnvironment, has 24 letters and just fills word_ (kRoom). A
  // longer one added here would never match, as advance drops further letters.
  static constexpr std::array<std::string_view, 26> kWords = {"def",
                                                              "gdef",
                                                              "edef",
                                                              "xdef",
                                                              "long",
                                                              "protected",
                                                              "let",
                                                              "newif",
                                                              "newcommand",
                                                              "renewcommand",
                                                              "providecommand",
                                                              "DeclareRobustCommand",
                                                              "newenvironment",
                                                              "renewenvironment",
                                                              "DeclareOption",
                                                              "NewDocumentCommand",
                                                              "RenewDocumentCommand",
                                                              "ProvideDocumentCommand",
                                                              "DeclareDocumentCommand",
                                                              "NewDocumentEnvironment",
                                                              "RenewDocumentEnvironment",
                                                              "part",
                                                              "chapter",
                                                              "section",
                                                              "subsection",
                                                              "subsubsection"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// Indents from 15 on share the last slot: 15 and 40 both give 15. The indent must not be negative.
size_t column_index(int64_t indent) {
  return static_cast<size_t>(std::min<int64_t>(indent, TeXLayoutReader::kColumns - 1));
}

}  // namespace

// The reading's limit is the later of the problem and the reach into the outermost group. With no
// problem (-1) and a brace left open at offset 11, it is 11 + 4194304 = 4194315.
TeXLayoutReader::TeXLayoutReader(bool tabs_take_one, const LayoutCheckpoint& from,
                                 int64_t unit_start, const Position& end, int64_t outermost_open,
                                 int64_t problem)
    : cursor_(tabs_take_one, from),
      unit_start_(unit_start),
      end_(end),
      outermost_open_(outermost_open),
      problem_(problem),
      last_looked_at_(std::max(problem, outermost_open < 0 ? -1 : outermost_open + kGroupReach)) {}

// All state lives in members, so a block may end anywhere, even inside a control word. Characters
// up to the unit's start move only the cursor and push no braces.
void TeXLayoutReader::read(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size && !done(); ++i) {
    int c;
    if (!cursor_.take(data[i], c)) continue;
    const Position& at = cursor_.at().position;
    if (at.offset <= unit_start_) continue;
    if (c == '\n') {
      at_line_start_ = true;
    } else if (at_line_start_ && c != ' ' && c != '\t') {
      at_line_start_ = false;
      line_indent_ = cursor_.indent_before();
      line_first_ = at;
      // An empty line never gets here, and a line that starts with a percent sign or in a verbatim
      // body is left out. This line is already code_line_ when its first word ends, so end_word
      // finds the one before in code_line_before_.
      if (c != '%' && state_ == State::kText) {
        code_line_before_ = code_line_;
        code_line_ = at;
      }
    }
    advance(c, at);
  }
}

void TeXLayoutReader::advance(int c, const Position& at) {
  switch (state_) {
    case State::kText:
      text_character(c, at);
      return;
    case State::kEscape:
      if (is_letter(c)) {
        word_[0] = static_cast<char>(c);
        word_length_ = 1;
        state_ = State::kWord;
      } else {
        // The character after the backslash is swallowed, so \{, \} and \% neither open nor close
        // a group nor start a comment.
        state_ = State::kText;
      }
      return;
    case State::kWord:
      if (is_letter(c)) {
        if (word_length_ < kRoom) word_[word_length_++] = static_cast<char>(c);
        return;
      }
      end_word(c, at);
      return;
    case State::kVerbArgument:
      if (c == verb_delimiter_ || c == '\n') state_ = State::kText;
      return;
    case State::kEnvironment:
      if (c == '}') {
        const std::string_view name(word_.data(), word_length_);
        // The brace after \begin was never pushed, so this one pops nothing. The name stays in
        // word_ for the verbatim state to match.
        state_ = is_tex_verbatim_environment(name) ? State::kVerbatim : State::kText;
        verbatim_matched_ = 0;
      } else if (word_length_ < kRoom && c != '\n' && c != '{' && c != '\\') {
        word_[word_length_++] = static_cast<char>(c);
      } else {
        state_ = State::kText;
        text_character(c, at);
      }
      return;
    case State::kVerbatim: {
      // "\end{" and the name, then "}".
      constexpr std::string_view kEnd = "\\end{";
      const size_t whole = kEnd.size() + word_length_ + 1;
      const size_t k = verbatim_matched_;
      const int wanted = k < kEnd.size()                  ? kEnd[k]
                         : k < kEnd.size() + word_length_ ? word_[k - kEnd.size()]
                                                          : '}';
      // After a mismatch the match restarts at a backslash or from nothing. That is enough, as the
      // text looked for holds a backslash only at its start: a name with one in it was given up
      // above. For verbatim, whole is 5 + 8 + 1 = 14.
      verbatim_matched_ = c == wanted ? k + 1 : c == '\\' ? 1 : 0;
      if (verbatim_matched_ == whole) state_ = State::kText;
      return;
    }
    case State::kComment:
      if (c == '\n') state_ = State::kText;
      return;
  }
}

void TeXLayoutReader::end_word(int c, const Position& at) {
  const std::string_view word(word_.data(), word_length_);
  state_ = State::kText;
  if (word == "verb" && c != '*' && !is_white(c) && c != '{' && c != '}') {
    verb_delimiter_ = c;
    state_ = State::kVerbArgument;
    return;
  }
  // The bottom opener counts only if it is the brace known to be open at the end of the unit; any
  // other may still close properly further on. The first such word is kept.
  if (word_begins_line_ && count_ != 0 && openers_[0].at.offset == outermost_open_ &&
      !ends_before_.found && begins_top_level(word)) {
    ends_before_ = {true, true, code_line_before_, openers_[0].at};
  }
  if (word == "begin" && c == '{') {
    word_length_ = 0;
    state_ = State::kEnvironment;
    return;
  }
  text_character(c, at);
}

void TeXLayoutReader::text_character(int c, const Position& at) {
  // What follows the innermost opener on its line.
  if (count_ != 0 && c != '{' && c != '}' && c != '%' && !is_white(c) &&
      openers_[count_ - 1].at.line == at.line) {
    openers_[count_ - 1].followed = true;
  }
  switch (c) {
    case '\\':
      state_ = State::kEscape;
      word_begins_line_ = line_first_.offset == at.offset && line_indent_ == 0;
      return;
    case '%':
      state_ = State::kComment;
      return;
    case '{':
      // Groups nested past 512 are only counted. close takes those off first, so the openers kept
      // still meet their own closing braces.
      if (count_ == kCapacity) {
        ++past_capacity_;
      } else {
        openers_[count_] = {at, line_indent_};
        openers_[count_++].at.delimiter = '{';
      }
      return;
    case '}':
      close(at);
      return;
    default:
      return;
  }
}

void TeXLayoutReader::close(const Position& at) {
  const bool begins_line = line_first_.offset == at.offset;
  if (at.offset == problem_) {
    // A closing brace that begins a line was to close a group whose line
    // began in its column.
    const LayoutHint& same_column = mid_line_closer_by_column_[column_index(line_indent_)];
    // For a problem brace in column 0, slot 0 holds the last mid-line closer whose group's line
    // began in column 0 too. A hint found here ends the reading through done; without one, the
    // brace is treated like any other closer.
    too_soon_ = begins_line && same_column.found ? same_column : mid_line_closer_;
    if (too_soon_.found) return;
  }
  if (past_capacity_ != 0) {
    --past_capacity_;
    return;
  }
  if (count_ == 0) return;
  const Opener& opener = openers_[--count_];
  if (opener.at.line == at.line) return;
  // A group of lines opened in the middle of a line, with more after it
  // there, is likelier to have taken a closing brace that another's was
  // than one that its line opens for the lines after it.
  if (opener.followed && outermost_open_ >= 0 && opener.at.offset > outermost_open_ &&
      !followed_group_.found) {
    followed_group_ = {true, false, line_first_, opener.at};
  }
  if (!begins_line) {
    mid_line_closer_ = {true, false, line_first_, opener.at};
    // Filed under the column where the group's line began, not the closer's, because the brace at
    // the problem searches by its own column. Later closers overwrite earlier ones.
    mid_line_closer_by_column_[column_index(opener.indent)] = mid_line_closer_;
    return;
  }
  // With the opener's line indented by 2 and this brace by 0, the test fails and the brace is
  // taken as one meant for another group.
  if (opener.indent <= line_indent_) return;
  if (outermost_open_ >= 0 && opener.at.offset >= outermost_open_ && !first_in_outermost_.found) {
    first_in_outermost_ = {true, false, at, opener.at};
  }
}

// Several candidates may be set at once: a group opened mid-line and a later \def in column 0 can
// fill both followed_group_ and ends_before_, and the former wins. With none set, the result has
// found false.
LayoutHint TeXLayoutReader::place() const {
  if (too_soon_.found) return too_soon_;
  if (first_in_outermost_.found) return first_in_outermost_;
  if (followed_group_.found) return followed_group_;
  return ends_before_;
}

void report_tex_layout(Checker& checker) {
  Checker::Rereadable& input = checker.rereadable;
  if (input.fd < 0 && input.data == nullptr) return;
  const Checker::UnitStart& unit = checker.unit_start;
  const DelimiterStack& braces = checker.stacks.brace_stack;
  // A problem that a suppression comment took back is none.
  if (checker.error_count == unit.errors && braces.count == 0) return;
  if (!unit.counted_problem && braces.count == 0) return;
  const int64_t outermost = braces.count == 0 ? -1 : braces.entries[0].offset;
  const int64_t problem = unit.counted_problem ? unit.first_problem.offset : -1;
  const Position& end = checker.reader.position;
  // Nothing before the outermost brace open at the end tells where a group
  // went wrong, nor what stands long before the problem: where the input
  // can be read backwards (a unit that ends it, whose offsets are its
  // bytes), the reading begins at the line of the first of them. Else the
  // units of an input are read one after the other, and the reading goes
  // on where the last stopped.
  LayoutCheckpoint from = input.read_to;
  if (end.offset == input_size(input)) {
    const bool problem_first = problem >= 0 && (outermost < 0 || problem < outermost);
    const Position& target = problem_first ? unit.first_problem : braces.entries[0];
    // A problem needs some reach back, as the closer that came too soon stands before it; the
    // outermost brace needs none. If no line start is found, the reading begins with the unit.
    if (!find_line_start_back(input, target, unit.at.offset, false, from,
                              problem_first ? TeXLayoutReader::kProblemReach : 0)) {
      from = {unit.at.offset, unit.at, 0, false};
    }
  }
  TeXLayoutReader layout(checker.settings.byte_columns, from, unit.at.offset, end, outermost,
                         problem);
  read_again(input, layout);
  // Moves forward only, since a reading begun further back may stop before bytes already passed.
  if (layout.at().byte > input.read_to.byte) input.read_to = layout.at();
  const LayoutHint hint = layout.place();
  if (hint.found) report_layout_hint(checker, hint.line, hint.opener, hint.should_close);
}

}  // namespace pairscan
