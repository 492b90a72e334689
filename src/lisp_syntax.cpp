#include "lisp_syntax.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "char_class.hpp"
#include "checker.hpp"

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

}  // namespace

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

LispLayoutReader::LispLayoutReader(bool tabs_take_one, const Position& start, const Position& end)
    : tabs_take_one_(tabs_take_one), end_(end), start_(start) {}

void LispLayoutReader::read(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size && !done(); ++i) {
    int c = data[i];
    // A carriage return is read as a line feed, and one before a line
    // feed folds into it, as the reader reads them.
    if (c == '\n' && after_carriage_return_) {
      after_carriage_return_ = false;
      continue;
    }
    after_carriage_return_ = c == '\r';
    if (c == '\r') c = '\n';
    advance(c);
  }
}

void LispLayoutReader::advance(int c) {
  ++position_.offset;
  if (c == '\n') {
    ++position_.line;
    position_.column = 0;
  } else if (c == '\t' && !tabs_take_one_) {
    position_.column = column_of_tab(position_.column);
  } else {
    ++position_.column;
  }
  const int64_t indent = indent_;
  indent_ = c == '\n' ? 0 : c == '\t' ? (indent_ / 8 + 1) * 8 : indent_ + 1;
  if (position_.offset <= start_.offset) return;
  const int before = previous_;
  previous_ = c;
  switch (state_) {
    case State::kCode:
      break;
    case State::kEscape:
    case State::kCharacter:
      state_ = c == '\\' && state_ == State::kCharacter ? State::kEscape : State::kCode;
      if (c == '\n') at_line_start_ = true;
      return;
    case State::kSharpSign:
      state_ = State::kCode;
      if (c == '|') {
        state_ = State::kBlockComment;
        comment_depth_ = 1;
        previous_in_comment_ = 0;
        return;
      }
      break;
    case State::kString:
      if (c == '"') state_ = State::kCode;
      if (c == '\\') state_ = State::kStringEscape;
      return;
    case State::kStringEscape:
      state_ = State::kString;
      return;
    case State::kLineComment:
      if (c != '\n') return;
      state_ = State::kCode;
      break;
    case State::kBlockComment:
      if (previous_in_comment_ == '|' && c == '#') {
        if (--comment_depth_ == 0) state_ = State::kCode;
        c = 0;
      } else if (previous_in_comment_ == '#' && c == '|') {
        ++comment_depth_;
        c = 0;
      }
      previous_in_comment_ = c;
      return;
  }
  if (c == '\n') {
    at_line_start_ = true;
    return;
  }
  if (at_line_start_) {
    if (c == ' ' || c == '\t' || c == '\f') return;
    at_line_start_ = false;
    line_indent_ = indent;
    code_line_begins(c);
    if (done()) return;
  }
  character_indent_ = indent;
  code_character(c, before);
}

void LispLayoutReader::code_character(int c, int before) {
  switch (c) {
    case '(':
    case '[':
      open(c);
      return;
    case ')':
    case ']':
      close(c);
      return;
    case ';':
      state_ = State::kLineComment;
      return;
    case '"':
      state_ = State::kString;
      return;
    case '#':
      state_ = State::kSharpSign;
      return;
    case '\\':
      state_ = State::kEscape;
      return;
    case '?':
      if (starts_token(before) || before == '\n') state_ = State::kCharacter;
      return;
    default:
      return;
  }
}

void LispLayoutReader::open(int c) {
  if (count_ == kCapacity) return;
  Opener& opener = openers_[count_++];
  opener.at = position_;
  opener.at.delimiter = static_cast<int16_t>(c);
  opener.indent = character_indent_;
  if (count_ > reached_) reached_ = count_;
}

void LispLayoutReader::close(int c) {
  const int wanted = c == ')' ? '(' : '[';
  if (count_ == 0) {
    form_went_wrong_ = true;
    return;
  }
  if (openers_[--count_].at.delimiter != wanted) form_went_wrong_ = true;
}

void LispLayoutReader::suspect(bool should_close, const Position& opener) {
  if (form_hint_.found) return;
  form_hint_ = {true, should_close, line_start_, opener};
}

void LispLayoutReader::code_line_begins(int first) {
  if (first == ';') return;
  const int64_t indent = line_indent_;
  Position here = position_;
  // A line that begins with a closer may line it up with its opener, but
  // not left of it. Old code sets docstrings in column 0.
  const bool closer = first == ')' || first == ']';
  const bool left_of_top = count_ != 0 && (closer ? indent < openers_[count_ - 1].indent
                                                  : indent <= openers_[count_ - 1].indent &&
                                                        (indent != 0 || first != '"'));
  if (have_line_ && left_of_top) {
    suspect(true, openers_[count_ - 1].at);
  } else if (have_line_ && !closer) {
    if (count_ < reached_) {
      // What the last code line closed last lies just above the top.
      const Opener& closed = openers_[count_];
      const bool closed_there = count_ < count_at_line_start_ || closed.at.line >= line_start_.line;
      if (closed_there && closed.indent < indent) suspect(false, closed.at);
    }
  }
  if (form_went_wrong_ && form_hint_.found) {
    final_ = form_hint_;
    return;
  }
  if (indent == 0 && !closer && count_ == 0) {
    // A new top-level form.
    form_hint_ = {};
    form_went_wrong_ = false;
  }
  have_line_ = true;
  line_start_ = here;
  count_at_line_start_ = count_;
}

LayoutHint LispLayoutReader::place() const {
  if (final_.found) return final_;
  if (form_hint_.found && (form_went_wrong_ || count_ != 0)) return form_hint_;
  return {};
}

namespace {

bool unit_has_problem(const Checker& checker) {
  const DelimiterStacks& stacks = checker.stacks;
  return checker.error_count != checker.unit_start.errors || stacks.paren_stack.count != 0 ||
         stacks.bracket_stack.count != 0 || stacks.brace_stack.count != 0;
}

}  // namespace

void report_lisp_layout(Checker& checker) {
  const Checker::Rereadable& input = checker.rereadable;
  if ((input.fd < 0 && input.data == nullptr) || !unit_has_problem(checker)) return;
  LispLayoutReader layout(checker.settings.byte_columns, checker.unit_start.at,
                          checker.reader.position);
  if (input.data != nullptr) {
    layout.read(input.data, input.size);
  } else {
    std::array<uint8_t, 16384> bytes;
    for (off_t at = input.file_start; !layout.done();) {
      const ssize_t got = ::pread(input.fd, bytes.data(), bytes.size(), at);
      if (got <= 0) break;
      layout.read(bytes.data(), static_cast<size_t>(got));
      at += got;
    }
  }
  const LayoutHint hint = layout.place();
  if (hint.found) report_layout_hint(checker, hint.line, hint.opener, hint.should_close);
}

}  // namespace pairscan
