#include "lisp_syntax.hpp"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "char_class.hpp"
#include "checker.hpp"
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

}  // namespace

namespace {

bool is_string_bracket(int c) { return c == '(' || c == ')' || c == '[' || c == ']'; }

// The brackets of a string's text as they pair, and the first closer that
// does not: one that meets an opener of the other kind, or none. Openers
// left open are not counted: prose runs a parenthesis past the string
// often enough (a real slip or a piece of code spliced in at its end).
class StringBrackets {
 public:
  // Only the kinds of brackets that are delimiters are read.
  explicit StringBrackets(const Settings& settings)
      : parentheses_(!settings.ignore_paren), square_brackets_(!settings.ignore_bracket) {}
  void open(const Position& at) {
    if (!reads(at.delimiter)) return;
    if (count_ == openers_.size()) {
      ++dropped_;
      return;
    }
    openers_[count_++] = at;
  }
  bool innermost_is(int opener) const {
    return dropped_ == 0 && count_ != 0 && openers_[count_ - 1].delimiter == opener;
  }
  // Whether a closer now would find nothing open.
  bool nothing_open() const { return count_ == 0 && dropped_ == 0; }
  void close(const Position& at) {
    if (!reads(at.delimiter)) return;
    if (dropped_ != 0) {
      --dropped_;
      return;
    }
    if (count_ == 0) {
      note(at, nullptr);
      return;
    }
    const Position& opener = openers_[--count_];
    if (opener.delimiter != (at.delimiter == ')' ? '(' : '[')) note(at, &opener);
  }
  void take(const Position& at) {
    if (at.delimiter == '(' || at.delimiter == '[') {
      open(at);
    } else {
      close(at);
    }
  }
  bool unpaired() const { return found_; }
  const Position& closer() const { return closer_; }
  // The opener that the closer met, or nullptr.
  const Position* met() const { return met_.delimiter != 0 ? &met_ : nullptr; }

 private:
  bool reads(int bracket) const {
    return bracket == '(' || bracket == ')' ? parentheses_ : square_brackets_;
  }
  void note(const Position& at, const Position* met) {
    if (found_) return;
    found_ = true;
    closer_ = at;
    met_ = met != nullptr ? *met : Position{};
  }

  bool parentheses_;
  bool square_brackets_;
  std::array<Position, 32> openers_{};
  uint8_t count_ = 0;
  uint32_t dropped_ = 0;  // openers past the room, which pair unread
  bool found_ = false;
  Position closer_{};
  Position met_{};
};

// The position of the character read last, as a bracket.
Position bracket_at(const Reader& reader, int c) {
  Position at = reader.position;
  at.delimiter = static_cast<int16_t>(c);
  return at;
}

// Brackets quoted without white space, read up to the quote that ends the
// quotation (the apostrophe after a backquote, or the escaped double
// quote after one): they are characters. Brackets held in a quotation
// that does not end so are the text's.
class QuotedBrackets {
 public:
  void add(const Position& at) { brackets_[count_++] = at; }
  bool full() const { return count_ == brackets_.size(); }
  void give_to(StringBrackets& text) const {
    for (uint8_t k = 0; k < count_; ++k) text.take(brackets_[k]);
  }

 private:
  std::array<Position, 8> brackets_{};
  uint8_t count_ = 0;
};

// Reads on after a quotation's opening quote: true where it ends at its
// closing quote, false where the bytes before what ends it are the text's.
// A backquote's quotation (a symbol, a key, a character) ends at an
// apostrophe within a few characters, with no white space; an escaped
// double quote's (a string in an example of code, a phrase) at the next
// escaped double quote on its line.
bool read_quotation(Reader& reader, bool ends_with_escape, QuotedBrackets& quoted) {
  const int longest = ends_with_escape ? 80 : 40;
  for (int length = 0; length <= longest; ++length) {
    const int c = reader.peek_char();
    if (!ends_with_escape && c == '\'') {
      reader.get_char();
      return length != 0;
    }
    if (ends_with_escape && c == '\\') {
      reader.get_char();
      const int escaped = reader.peek_char();
      if (escaped == '"' || escaped == '\\') {
        reader.get_char();
        if (escaped == '"') return true;
        continue;
      }
      reader.unget_char('\\');
      return false;
    }
    const bool ends_text = ends_with_escape ? c == '\n' : is_white(c);
    if (c == kEndOfInput || ends_text || c == '"' || c == '\\' || c == '`' ||
        (is_string_bracket(c) && quoted.full())) {
      return false;
    }
    reader.get_char();
    if (is_string_bracket(c)) quoted.add(bracket_at(reader, c));
  }
  return false;
}

// After the opening bracket of what may be a half-open range, "[FROM, TO)"
// or "[1 .. 4)": two words apart, with nothing else between them but
// blanks, commas and dots, on one line. Reads the range, or as much of the
// text as holds no bracket; true where the range was read.
bool read_half_open_range(Reader& reader) {
  constexpr int kLongest = 32;
  int words = 0;
  bool in_word = false;
  for (int length = 0; length <= kLongest; ++length) {
    const int c = reader.peek_char();
    if (c == ')') {
      if (words != 2) return false;
      reader.get_char();
      return true;
    }
    if (c == kEndOfInput || c == '\n' || c == '"' || c == '\\' || c == '`' ||
        is_string_bracket(c)) {
      return false;
    }
    reader.get_char();
    const bool apart = c == ' ' || c == '\t' || c == ',' || c == '.';
    if (!apart && !in_word) ++words;
    in_word = !apart;
  }
  return false;
}

// Whether c, after a bracket, leaves it standing alone as a word.
bool stands_alone_before(int c) {
  return c == kEndOfInput || is_white(c) || c == ',' || c == '.' || c == ';' || c == ':';
}

// After a question mark that begins a word: a character literal in the
// text ("?(", "?\(" or "?\\(" in the source), whose bracket is a
// character.
void read_character_named(Reader& reader) {
  if (is_string_bracket(reader.peek_char())) {
    reader.get_char();
    return;
  }
  int backslashes = 0;
  while (backslashes < 2 && reader.peek_char() == '\\') {
    reader.get_char();
    ++backslashes;
    if (is_string_bracket(reader.peek_char())) {
      reader.get_char();
      return;
    }
  }
  while (backslashes-- > 0) reader.unget_char('\\');
}

// Whether the closing parenthesis read last, with nothing open, is
// prose's own: it ends an emoticon or a list label (see is_list_label).
bool closes_as_prose(const Reader& reader, std::array<ListLabel, 2>& labels) {
  Reader::Recent before;
  bool from_start;
  if (!reader.bytes_before_last(before, from_start)) return false;
  const uint8_t* const begin = before.bytes.data();
  const uint8_t* const closer = begin + before.length;
  if (is_emoticon(begin, closer) || is_list_label(begin, closer, from_start, labels)) return true;
  // A docstring starts a list in running text too ("reports 1) if ..."),
  // as prose does after a colon.
  if (closer - begin < 2 || !is_white(closer[-2])) return false;
  const std::array<uint8_t, 3> after_colon = {':', ' ', closer[-1]};
  return is_list_label(after_colon.data(), after_colon.data() + after_colon.size(), false, labels);
}

}  // namespace

void on_lisp_string(Checker& checker) {
  static constexpr Reader::ByteFlags kStops = [] {
    Reader::ByteFlags flags{};
    for (const char c : std::string_view("\"\\()[]`?")) flags[static_cast<uint8_t>(c)] = true;
    return flags;
  }();
  Reader& reader = checker.reader;
  const Position start = reader.position;
  StringBrackets text(checker.settings);
  std::array<ListLabel, 2> labels{};
  bool quotation_across_lines = false;
  bool regexp = false;
  // The offset of the second backslash of the last pair of backslashes,
  // and how many such pairs ran together up to it.
  int64_t backslashes_end = -2;
  int backslash_pairs = 0;
  for (;;) {
    int c = reader.skip_until(kStops);
    if (c == kEndOfInput) break;
    reader.get_char();
    if (c == '"') {
      if (reader.position.line != start.line && !regexp && text.unpaired()) {
        report_string_brackets(checker, text.closer(), text.met());
      }
      return;
    }
    if (c == '\\') {
      // A backslash escapes the character after it, a double quote or a
      // line end alike; an escaped bracket is one of the text.
      const int64_t first = reader.position.offset;
      c = reader.get_char();
      if (c == kEndOfInput) break;
      if (c == '\\') {
        backslash_pairs = first == backslashes_end + 1 ? backslash_pairs + 1 : 1;
        backslashes_end = reader.position.offset;
        const int next = reader.peek_char();
        // A regexp's "\\(", "\\|" and "\\)": a backslash of the text
        // before the group's own.
        if (backslash_pairs == 1 && (next == '(' || next == '|' || next == ')')) regexp = true;
        continue;
      }
      if (c == '"') {
        // An escaped double quote after one whose quotation ran on past
        // its line closes that.
        if (quotation_across_lines) {
          quotation_across_lines = false;
          continue;
        }
        QuotedBrackets quoted;
        if (!read_quotation(reader, true, quoted)) {
          quoted.give_to(text);
          quotation_across_lines = reader.peek_char() == '\n';
        }
        continue;
      }
      if (!is_string_bracket(c)) continue;
    }
    // A bracket in apostrophes is a character: "'(' in column zero".
    if (reader.prev_char == '\'' && is_string_bracket(c) && reader.peek_char() == '\'') {
      reader.get_char();
      continue;
    }
    switch (c) {
      case '`': {
        QuotedBrackets quoted;
        if (!read_quotation(reader, false, quoted)) quoted.give_to(text);
        break;
      }
      case '?':
        if (is_white(reader.prev_char)) read_character_named(reader);
        break;
      case ')':
      case ']': {
        // A closer alone between blanks ("( a . b )") closes an opener of
        // its kind, else it names itself: "the closer ] is".
        const bool alone = is_white(reader.prev_char) && stands_alone_before(reader.peek_char());
        if (alone && !text.innermost_is(c == ')' ? '(' : '[')) break;
        if (text.nothing_open()) {
          // A string whose first line closes what is not open in it goes
          // on with code that an expression before it began: "")\n"".
          if (reader.position.line == start.line) break;
          if (c == ')' && closes_as_prose(reader, labels)) break;
        }
        text.take(bracket_at(reader, c));
        break;
      }
      case '[': {
        const Position at = bracket_at(reader, c);
        if (!read_half_open_range(reader)) text.open(at);
        break;
      }
      default: {
        const Position at = bracket_at(reader, c);
        text.take(at);
        break;
      }
    }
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

bool InputCursor::take(int b, int& c) {
  ++at_.byte;
  if (b == '\n' && at_.after_carriage_return) {
    at_.after_carriage_return = false;
    return false;
  }
  at_.after_carriage_return = b == '\r';
  c = b == '\r' ? '\n' : b;
  Position& position = at_.position;
  ++position.offset;
  if (c == '\n') {
    ++position.line;
    position.column = 0;
  } else if (c == '\t' && !tabs_take_one_) {
    position.column = column_of_tab(position.column);
  } else {
    ++position.column;
  }
  indent_before_ = at_.indent;
  at_.indent = c == '\n' ? 0 : c == '\t' ? (at_.indent / 8 + 1) * 8 : at_.indent + 1;
  return true;
}

void InputCursor::pass_over(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const uint8_t* const end = data + size;
  const uint8_t* line = data;
  Position& position = at_.position;
  const auto feeds = std::count(data, end, '\n');
  if (feeds != 0) {
    position.line += feeds;
    position.column = 0;
    at_.indent = 0;
    line = static_cast<const uint8_t*>(memrchr(data, '\n', size)) + 1;
  }
  position.offset += static_cast<int64_t>(size);
  at_.byte += static_cast<int64_t>(size);
  at_.after_carriage_return = false;
  for (; line != end; ++line) {
    if (*line == '\t' && !tabs_take_one_) {
      position.column = column_of_tab(position.column);
    } else {
      ++position.column;
    }
    at_.indent = *line == '\t' ? (at_.indent / 8 + 1) * 8 : at_.indent + 1;
  }
}

LispLayoutReader::LispLayoutReader(bool tabs_take_one, const LayoutCheckpoint& from,
                                   const Position& end, int64_t last_line, bool first_is_final)
    : cursor_(tabs_take_one, from),
      end_(end),
      last_line_(last_line),
      first_is_final_(first_is_final) {}

void LispLayoutReader::read(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size && !done(); ++i) {
    int c;
    if (cursor_.take(data[i], c)) advance(c);
  }
}

void LispLayoutReader::advance(int c) {
  const int64_t indent = cursor_.indent_before();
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
    code_line_begins(c, indent);
    if (done()) return;
  }
  code_character(c, before, indent);
}

void LispLayoutReader::code_character(int c, int before, int64_t indent) {
  switch (c) {
    case '(':
    case '[':
      open(c, indent);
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

void LispLayoutReader::open(int c, int64_t indent) {
  if (count_ == kCapacity) return;
  Opener& opener = openers_[count_++];
  opener.at = cursor_.at().position;
  opener.at.delimiter = static_cast<int16_t>(c);
  opener.indent = indent;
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
  if (first_is_final_) final_ = form_hint_;
}

void LispLayoutReader::code_line_begins(int first, int64_t indent) {
  if (first == ';') return;
  const Position here = cursor_.at().position;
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
      // What the last code line closed last lies just above the top,
      // where the line closed more than it opened, or as much, with an
      // opener of its own.
      const Opener& closed = openers_[count_];
      const bool closed_there =
          count_ < count_at_line_start_ ||
          (count_ == count_at_line_start_ && closed.at.line >= line_start_.line);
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

// Counts an input's characters up to a target, and keeps where the last
// line before it begins, and the last line that begins with an opener in
// column 0, as Emacs finds the beginning of a top-level form.
class LineStartFinder {
 public:
  LineStartFinder(bool tabs_take_one, const LayoutCheckpoint& from, int64_t target)
      : cursor_(tabs_take_one, from), target_(target), line_start_(from), form_start_(from) {}
  bool done() const { return cursor_.at().position.offset + 1 >= target_; }
  const LayoutCheckpoint& at() const { return cursor_.at(); }
  const LayoutCheckpoint& line_start() const { return line_start_; }
  const LayoutCheckpoint& form_start() const { return form_start_; }

  void read(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size && !done();) {
      const auto left = static_cast<size_t>(target_ - 1 - cursor_.at().position.offset);
      const size_t bulk = std::min(size - i, left);
      if (!cursor_.at().after_carriage_return && std::memchr(data + i, '\r', bulk) == nullptr) {
        note_line_starts(data + i, bulk);
        cursor_.pass_over(data + i, bulk);
        last_ = data[i + bulk - 1];
        i += bulk;
        continue;
      }
      const int b = data[i++];
      if (b == '(' && last_ == '\n') form_start_ = cursor_.at();
      int c;
      if (cursor_.take(b, c) && c == '\n') line_start_ = cursor_.at();
      last_ = c;
    }
  }

 private:
  // The line starts among size bytes at data, before the cursor takes
  // them.
  void note_line_starts(const uint8_t* data, size_t size) {
    const uint8_t* const end = data + size;
    const auto* feed = static_cast<const uint8_t*>(memrchr(data, '\n', size));
    if (feed != nullptr) line_start_ = checkpoint_before(data, feed + 1);
    for (const uint8_t* p = end; p != data; --p) {
      const int before = p - 1 == data ? last_ : p[-2];
      if (p[-1] == '(' && before == '\n') {
        form_start_ = checkpoint_before(data, p - 1);
        return;
      }
    }
  }

  // Where the cursor would stand before the byte at to, from data on.
  LayoutCheckpoint checkpoint_before(const uint8_t* data, const uint8_t* to) const {
    LayoutCheckpoint at = cursor_.at();
    const auto taken = static_cast<int64_t>(to - data);
    at.byte += taken;
    at.position.offset += taken;
    if (taken != 0) {
      at.position.line += std::count(data, to, '\n');
      at.position.column = 0;
      at.indent = 0;
      at.after_carriage_return = false;
    }
    return at;
  }

  InputCursor cursor_;
  int64_t target_;
  int last_ = '\n';
  LayoutCheckpoint line_start_;
  LayoutCheckpoint form_start_;
};

// The outermost opener still open, or nullptr.
const Position* outermost_open(const DelimiterStacks& stacks) {
  const Position* outermost = nullptr;
  for (const DelimiterStack* stack : {&stacks.paren_stack, &stacks.bracket_stack}) {
    if (stack->count != 0 &&
        (outermost == nullptr || stack->entries[0].offset < outermost->offset)) {
      outermost = &stack->entries[0];
    }
  }
  return outermost;
}

}  // namespace

int64_t input_size(const Checker::Rereadable& input) {
  if (input.data != nullptr) return static_cast<int64_t>(input.size);
  struct stat status;
  if (::fstat(input.fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<int64_t>(status.st_size) - input.file_start;
}

namespace {

bool is_line_end(int b) { return b == '\n' || b == '\r'; }

}  // namespace

bool find_line_start_back(const Checker::Rereadable& input, const Position& target, int64_t floor,
                          bool form, LayoutCheckpoint& found, int64_t reach) {
  std::array<uint8_t, 4096> bytes;
  int64_t line_ends = 0;
  int after = -1;  // the byte after the one looked at
  for (int64_t end = target.offset - 1; end > floor;) {
    const int64_t begin = std::max(floor, end - static_cast<int64_t>(bytes.size()));
    const uint8_t* data;
    if (input.data != nullptr) {
      data = input.data + begin;
    } else {
      const auto size = static_cast<size_t>(end - begin);
      if (::pread(input.fd, bytes.data(), size, input.file_start + begin) !=
          static_cast<ssize_t>(size)) {
        return false;
      }
      data = bytes.data();
    }
    for (int64_t k = end - 1; k >= begin; --k) {
      const int b = data[k - begin];
      if (is_line_end(b) && (!form || after == '(') && target.offset - (k + 1) >= reach) {
        found = {k + 1, Position{k + 1, 0, target.line - line_ends, 0}, 0, false};
        return true;
      }
      if (is_line_end(b)) ++line_ends;
      after = b;
    }
    end = begin;
  }
  return false;
}

void report_lisp_layout(Checker& checker) {
  Checker::Rereadable& input = checker.rereadable;
  if (input.fd < 0 && input.data == nullptr) return;
  const Checker::UnitStart& unit = checker.unit_start;
  const Position* const open = outermost_open(checker.stacks);
  // A problem that a suppression comment took back is none.
  if (checker.error_count == unit.errors && open == nullptr) return;
  const bool counted = unit.counted_problem;
  if (!counted && open == nullptr) return;
  const bool bs = checker.settings.byte_columns;
  // A closer with nothing to close or of the wrong kind is read from the
  // beginning of its top-level form to the end of its line; an opener
  // still open from its line on, up to the first line whose indentation
  // shows where a form closes.
  const bool from_problem =
      counted && (open == nullptr || unit.first_problem.offset < open->offset);
  const Position& target = from_problem ? unit.first_problem : *open;
  const Position& end = checker.reader.position;
  // The unit's start, then the line start before the target: found
  // backwards where the offsets are the bytes' (a file without carriage
  // returns folded, whose unit ends the file), else counted forwards from
  // where the last reading stopped.
  LayoutCheckpoint from;
  if (end.offset == input_size(input)) {
    if (!find_line_start_back(input, target, unit.at.offset, from_problem, from)) {
      from = {unit.at.offset, unit.at, 0, false};
    }
  } else {
    LineStartFinder to_unit(bs, input.read_to, unit.at.offset + 1);
    read_again(input, to_unit);
    LineStartFinder to_target(bs, to_unit.at(), target.offset);
    read_again(input, to_target);
    from = from_problem ? to_target.form_start() : to_target.line_start();
    input.read_to = to_target.at();
  }
  LispLayoutReader layout(bs, from, end, from_problem ? target.line : INT64_MAX, !from_problem);
  read_again(input, layout);
  if (layout.at().byte > input.read_to.byte) input.read_to = layout.at();
  const LayoutHint hint = layout.place();
  if (hint.found) report_layout_hint(checker, hint.line, hint.opener, hint.should_close);
}

}  // namespace pairscan
