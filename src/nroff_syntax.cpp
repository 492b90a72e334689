#include "nroff_syntax.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "char_class.hpp"
#include "checker.hpp"
#include "steps.hpp"
#include "syntax.hpp"

namespace pairscan {

namespace {

bool is_line_end(int c) { return c == '\n' || c == kEndOfInput; }
bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool is_bracket(int c) {
  return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}';
}
bool is_opening_bracket(int c) { return c == '(' || c == '[' || c == '{'; }
int opening_bracket_of(int closer) { return closer == ')' ? '(' : closer == ']' ? '[' : '{'; }
// Brackets of one kind, 0 to 2.
size_t bracket_kind(int c) { return c == '(' || c == ')' ? 0 : c == '[' || c == ']' ? 1 : 2; }

// A look ahead that gives back what it read reads every character and
// gives it back, never peeks after what it read: a peek leaves the
// character where the buffer holds it, or gives it back, as the input is
// read, and what is given back must be the same either way, since the rules
// that look at the bytes before a character see it.

// Reads the characters of text while they come, and gives them all back
// where one does not.
template <typename Input>
bool read_if_next(Input& reader, std::initializer_list<int> text) {
  std::array<int, 8> read;
  size_t count = 0;
  for (const int expected : text) {
    const int c = reader.get_char();
    if (c != expected) {
      reader.unget_char(c);
      while (count > 0) reader.unget_char(read[--count]);
      return false;
    }
    read[count++] = c;
  }
  return true;
}

// Whether the characters of text come next; nothing is read.
template <typename Input>
bool comes_next(Input& reader, std::initializer_list<int> text) {
  if (!read_if_next(reader, text)) return false;
  for (auto c = std::rbegin(text); c != std::rend(text); ++c) reader.unget_char(*c);
  return true;
}

// ---------------------------------------------------------------- escapes

// What follows the letter of an escape, as groff reads it.
enum class Argument : uint8_t {
  kNone,           // nothing: the escape is the two characters
  kTwoCharacters,  // "\(xx"
  kBracketed,      // "\[name]", up to the "]"
  kName,           // "x", "(xx" or "[name]": "\*", "\f", "\m", ...
  kSignedName,     // a name after an optional sign: "\n+x", "\n-(xx"
  kSize,           // "\s": an optional sign, then digits, "(nn", "[n]" or 'n'
  kDelimited,      // a text between two like characters: "\w'...'", "\h'...'"
};

constexpr std::array<Argument, 256> argument_forms() {
  std::array<Argument, 256> forms{};
  forms['('] = Argument::kTwoCharacters;
  forms['['] = Argument::kBracketed;
  for (const char c : {'*', '$', 'f', 'F', 'g', 'k', 'm', 'M', 'O', 'V', 'Y'}) {
    forms[static_cast<unsigned char>(c)] = Argument::kName;
  }
  forms['n'] = Argument::kSignedName;
  forms['s'] = Argument::kSize;
  for (const char c :
       {'A', 'b', 'B', 'C', 'D', 'h', 'H', 'l', 'L', 'N', 'o', 'R', 'S', 'v', 'w', 'x', 'X', 'Z'}) {
    forms[static_cast<unsigned char>(c)] = Argument::kDelimited;
  }
  return forms;
}
constexpr std::array<Argument, 256> kArgumentForms = argument_forms();

bool takes_name(Argument form) {
  return form == Argument::kName || form == Argument::kSignedName || form == Argument::kSize;
}

// Escapes inside the arguments of escapes are read as such this deep; below
// that, as two characters.
constexpr int kDeepestEscape = 8;

// The name of a special character or string of two characters, a, b: the
// only ones that quotes have.
using ShortName = uint32_t;
constexpr ShortName kNoName = 0;
// What a name in brackets is where no "]" ends it: above every name of
// two bytes, "\[\xff\xff]" among them.
constexpr ShortName kUnclosed = 0x10000;
constexpr ShortName short_name(int a, int b) {
  return static_cast<ShortName>((static_cast<unsigned>(a) << 8) | static_cast<unsigned>(b));
}

// Takes the next character where it is part of an argument: no line end,
// which ends every argument, and no backslash, which would escape what the
// scan loop reads after the argument.
template <typename Input>
int take_plain(Input& reader) {
  const int c = reader.peek_char();
  if (is_line_end(c) || c == '\\') return kEndOfInput;
  return reader.get_char();
}

template <typename Input>
ShortName read_escape(Input& reader, int letter, int depth);

// After a backslash inside an argument.
template <typename Input>
void read_inner_escape(Input& reader, int depth) {
  const int letter = reader.peek_char();
  if (is_line_end(letter)) return;
  reader.get_char();
  if (depth < kDeepestEscape) read_escape(reader, letter, depth + 1);
}

template <typename Input>
ShortName read_two_characters(Input& reader) {
  const int a = take_plain(reader);
  if (a == kEndOfInput) return kNoName;
  const int b = take_plain(reader);
  return b == kEndOfInput ? kNoName : short_name(a, b);
}

// After "[": the name up to the "]", which is read too, with the brackets
// of the escapes in it. Only a string's arguments are set off by blanks in
// it; where a blank or the end of the line comes first, the bracket opens
// no name but is one, and what was read after it is given back: kUnclosed.
// So is it where the name is longer than any that groff takes.
template <typename Input>
ShortName read_bracketed(Input& reader, bool blanks_allowed) {
  constexpr size_t kLongestName = 256;
  std::array<int, kLongestName> read;
  size_t count = 0;
  size_t open = 1;
  // Where an escape stands before the next character: after its
  // backslash, after its letter, or neither.
  enum { kText, kAfterBackslash, kAfterLetter } escape = kText;
  for (;;) {
    const int c = reader.get_char();
    if (is_line_end(c) || (is_blank(c) && !blanks_allowed) || count == kLongestName) {
      reader.unget_char(c);
      while (count > 0) reader.unget_char(read[--count]);
      return kUnclosed;
    }
    read[count++] = c;
    if (c == ']' && --open == 0) return count == 3 ? short_name(read[0], read[1]) : kNoName;
    if (c == '[' && escape != kText) ++open;
    // In a macro's body, a doubled backslash is the escape.
    if (c == '\\') {
      escape = kAfterBackslash;
    } else {
      escape = escape == kAfterBackslash ? kAfterLetter : kText;
    }
  }
}

// A name of one character, "(xx" or "[name]".
template <typename Input>
ShortName read_name(Input& reader, bool blanks_allowed = false) {
  const int c = take_plain(reader);
  if (c == '(') return read_two_characters(reader);
  if (c != '[') return kNoName;
  const ShortName name = read_bracketed(reader, blanks_allowed);
  if (name == kUnclosed) reader.unget_char('[');
  return name;
}

template <typename Input>
void read_delimited(Input& reader, int depth) {
  const int delimiter = take_plain(reader);
  if (delimiter == kEndOfInput) return;
  for (;;) {
    const int c = reader.peek_char();
    if (is_line_end(c)) return;
    reader.get_char();
    if (c == delimiter) return;
    if (c == '\\') read_inner_escape(reader, depth);
  }
}

template <typename Input>
void take_sign(Input& reader) {
  const int c = reader.peek_char();
  if (c == '+' || c == '-') reader.get_char();
}

template <typename Input>
void read_size(Input& reader, int depth) {
  take_sign(reader);
  if (reader.peek_char() == '\'') {
    read_delimited(reader, depth);
  } else {
    read_name(reader);
  }
}

// The argument of the escape letter, just read after a backslash. Returns
// what a special character or a string is called, where it has two
// characters, or kUnclosed for "\[" that opens no name.
template <typename Input>
ShortName read_escape(Input& reader, int letter, int depth) {
  switch (kArgumentForms[static_cast<unsigned char>(letter)]) {
    case Argument::kNone:
      return kNoName;
    case Argument::kTwoCharacters:
      return read_two_characters(reader);
    case Argument::kBracketed:
      return read_bracketed(reader, false);
    case Argument::kSignedName:
      take_sign(reader);
      read_name(reader);
      return kNoName;
    case Argument::kName: {
      // Strings take arguments after their name.
      const ShortName name = read_name(reader, letter == '*');
      return letter == '*' && name != kUnclosed ? name : kNoName;
    }
    case Argument::kSize:
      read_size(reader, depth);
      return kNoName;
    case Argument::kDelimited:
      read_delimited(reader, depth);
      return kNoName;
  }
  return kNoName;
}

// The bytes of a buffer read as the reader reads the input, for the look
// of the fast path: where they end, or a carriage return comes, which the
// reader folds, they have run out, and what was read tells nothing.
class BytesInput {
 public:
  BytesInput(const uint8_t* data, size_t from, size_t end) : data_(data), at_(from), end_(end) {}
  int peek_char() {
    if (at_ < end_ && data_[at_] != '\r') return data_[at_];
    ran_out_ = true;
    return kEndOfInput;
  }
  int get_char() {
    const int c = peek_char();
    ++at_;
    return c;
  }
  int unget_char(int c) {
    --at_;
    return c;
  }
  bool ran_out() const { return ran_out_; }
  size_t at() const { return at_; }

 private:
  const uint8_t* data_;
  size_t at_;
  size_t end_;
  bool ran_out_ = false;
};

// ---------------------------------------------------------------- shown brackets

// Whether the closing bracket would close the innermost opener, its own
// kind's where openers do not nest.
bool closes_innermost(const Checker& checker, int closer) {
  const DelimiterStacks& stacks = checker.stacks;
  const int opener = opening_bracket_of(closer);
  if (checker.settings.nested) {
    const DelimiterStack& nesting = stacks.nesting_stack;
    return nesting.count != 0 && nesting.entries[nesting.count - 1].delimiter == opener;
  }
  const DelimiterStack& own = opener == '('   ? stacks.paren_stack
                              : opener == '[' ? stacks.bracket_stack
                                              : stacks.brace_stack;
  return own.count != 0;
}

// A bracket shown rather than used (after a printed backslash, or as the
// whole argument of a macro), which comes next: an opener is text, and so
// is a closer, unless it closes the innermost opener where no opener was
// shown. Reads it where it is text.
bool read_shown_bracket(Checker& checker, int bracket) {
  uint16_t& waiting = checker.toggles.shown_openers[bracket_kind(bracket)];
  if (is_opening_bracket(bracket)) {
    if (waiting != UINT16_MAX) ++waiting;
  } else if (waiting != 0) {
    --waiting;
  } else if (closes_innermost(checker, bracket)) {
    return false;
  }
  checker.reader.get_char();
  return true;
}

// Whether c may be one of the delimiters that a page shows in a font of
// their own (see read_delimiters_in_own_font).
bool shown_in_own_font(int c) { return is_bracket(c) || c == '`' || c == '\'' || c == '"'; }

// A few delimiters in a font of their own, between two font changes, as a
// page shows characters ("\fI[\fR", "\fB`\fP", "\fB)]}\fR"), which come
// next: they are shown rather than used, and read here, brackets as
// read_shown_bracket reads them. Elsewhere nothing is read.
void read_delimiters_in_own_font(Checker& checker) {
  Reader& reader = checker.reader;
  constexpr size_t kLongestRun = 8;
  std::array<int, kLongestRun> run;
  size_t count = 0;
  bool quotes_or_brackets = false;
  int c = reader.get_char();
  while (count < kLongestRun && shown_in_own_font(c)) {
    quotes_or_brackets = quotes_or_brackets || c != '"';
    run[count++] = c;
    c = reader.get_char();
  }
  const bool font_change_next = c == '\\' && reader.peek_char() == 'f';
  reader.unget_char(c);
  for (size_t k = count; k > 0; --k) reader.unget_char(run[k - 1]);
  if (!font_change_next || !quotes_or_brackets) return;
  for (size_t k = 0; k < count; ++k) {
    if (!is_bracket(run[k])) {
      reader.get_char();
    } else if (!read_shown_bracket(checker, run[k])) {
      return;
    }
  }
}

// Whether c may stand in the name of a special character that a page
// describes.
bool is_described_name_character(int c) {
  return !is_line_end(c) && !is_blank(c) && !is_bracket(c) && c != '\\';
}

// After "\e(": the name of a special character, where two characters that
// may stand in one come.
template <typename Input>
bool read_described_two_characters(Input& reader) {
  const int first = reader.get_char();
  if (is_described_name_character(first)) {
    const int second = reader.get_char();
    if (is_described_name_character(second)) return true;
    reader.unget_char(second);
  }
  reader.unget_char(first);
  return false;
}

// After "\e[": the rest of a special character's name up to its "]", where
// that comes before a blank or the end of the line.
template <typename Input>
bool read_described_name(Input& reader) {
  constexpr size_t kLongestName = 32;
  std::array<int, kLongestName> read;
  size_t count = 0;
  int c = reader.get_char();
  while (count < kLongestName && is_described_name_character(c)) {
    read[count++] = c;
    c = reader.get_char();
  }
  if (count != 0 && c == ']') return true;
  reader.unget_char(c);
  while (count > 0) reader.unget_char(read[--count]);
  return false;
}

// Whether "(" and two digits come next; nothing is read.
template <typename Input>
bool comes_next_digits(Input& reader) {
  reader.get_char();
  const int first = reader.get_char();
  const int second = reader.get_char();
  reader.unget_char(second);
  reader.unget_char(first);
  reader.unget_char('(');
  return is_digit(first) && is_digit(second);
}

// After a printed backslash ("\e", "\(rs", "\[rs]"): the start of a
// terminal's control sequence ("\e[", "\e033[", "\eE[", and "\e]" for the
// system's commands); the text of an escape that a page describes
// ("\e(em", "\e*(lq", "\ef[CR]"); or a bracket shown escaped ("\e{", "\e("
// in a regular expression), which is left unread and returned (0 where
// none comes).
template <typename Input>
int read_described_text(Input& reader) {
  for (const std::initializer_list<int> introducer : {std::initializer_list<int>{'e', '['},
                                                      {'E', '['},
                                                      {'e', ']'},
                                                      {'E', ']'},
                                                      {'0', '3', '3', '['},
                                                      {'3', '3', '['},
                                                      {'0', '3', '3', ']'},
                                                      {'3', '3', ']'},
                                                      {'x', '1', 'b', '['},
                                                      {'x', '1', 'B', '['},
                                                      {'x', '1', 'b', ']'},
                                                      {'x', '1', 'B', ']'}}) {
    if (read_if_next(reader, introducer)) return 0;
  }
  const int c = reader.peek_char();
  if (c == '(' || c == '[') {
    reader.get_char();
    if (c == '(' ? read_described_two_characters(reader) : read_described_name(reader)) return 0;
    reader.unget_char(c);
  }
  if (is_bracket(c)) return c;
  const Argument form = kArgumentForms[static_cast<unsigned char>(c)];
  if (!takes_name(form)) return 0;
  reader.get_char();
  if (form != Argument::kName) take_sign(reader);
  const int after = reader.peek_char();
  // A macro's argument is named by its number: "\e$(12" describes one, and
  // "\e$(git describe)" is a shell's command substitution.
  if (c == '$' && after == '(' && !comes_next_digits(reader)) return 0;
  if (after == '(' || after == '[') read_escape(reader, c, 0);
  return 0;
}

void read_described_escape(Checker& checker) {
  const int shown = read_described_text(checker.reader);
  if (shown != 0) read_shown_bracket(checker, shown);
}

// ---------------------------------------------------------------- quotes

ShortName closing_quote_of(ShortName opening) {
  switch (opening) {
    case short_name('o', 'q'):
      return short_name('c', 'q');
    case short_name('l', 'q'):
      return short_name('r', 'q');
    case short_name('a', 'q'):
    case short_name('d', 'q'):
      return opening;
    default:
      return kNoName;
  }
}

// Whether a quote called closing comes next, as a special character
// ("\(cq", "\[cq]") or a string ("\*(cq", "\*[cq]"); nothing is read.
template <typename Input>
bool closing_quote_next(Input& reader, ShortName closing) {
  // Each begins with a backslash, which most characters are not.
  const int first = reader.get_char();
  reader.unget_char(first);
  if (first != '\\') return false;
  const int a = closing >> 8;
  const int b = closing & 0xff;
  return comes_next(reader, {'\\', '(', a, b}) || comes_next(reader, {'\\', '[', a, b, ']'}) ||
         comes_next(reader, {'\\', '*', '(', a, b}) ||
         comes_next(reader, {'\\', '*', '[', a, b, ']'});
}

// Whether a double quote that ends a word comes next: one before the end
// of the line, a blank, a backslash or a punctuation mark; nothing is read.
bool closing_double_quote_next(Reader& reader) {
  const int quote = reader.get_char();
  if (quote != '"') {
    reader.unget_char(quote);
    return false;
  }
  const int after = reader.get_char();
  reader.unget_char(after);
  reader.unget_char(quote);
  return is_line_end(after) || is_blank(after) || after == '\\' || after == '.' || after == ',' ||
         after == ';' || after == ':' || after == ')' || after == '?' || after == '!';
}

// Whether a double quote stands right before the backslash of an escape,
// distance bytes before the character read last.
bool double_quote_before(const Reader& reader, size_t distance) {
  Reader::Recent before;
  bool from_start = false;
  return reader.bytes_before_last(before, from_start) && before.length >= distance &&
         before.bytes[before.length - distance] == '"';
}

// Reads the rest of an escape, after its backslash, in a word being looked
// at, and records its characters in read; false where the line or the
// room ends first.
template <typename Input, size_t kRoom>
bool record_escape(Input& reader, std::array<int, kRoom>& read, size_t& count) {
  const auto take = [&reader, &read, &count] {
    const int c = reader.get_char();
    if (is_line_end(c) || count == kRoom) {
      reader.unget_char(c);
      return kEndOfInput;
    }
    read[count++] = c;
    return c;
  };
  const auto take_to_bracket = [&take] {
    for (int c = take(); c != ']'; c = take()) {
      if (c == kEndOfInput) return false;
    }
    return true;
  };
  const int letter = take();
  if (letter == kEndOfInput) return false;
  const Argument form = kArgumentForms[static_cast<unsigned char>(letter)];
  if (form == Argument::kTwoCharacters) return take() != kEndOfInput && take() != kEndOfInput;
  if (form == Argument::kBracketed) return take_to_bracket();
  if (!takes_name(form)) return true;
  int c = take();
  if (form != Argument::kName && (c == '+' || c == '-')) c = take();
  if (c == '(') return take() != kEndOfInput && take() != kEndOfInput;
  if (c == '[') return take_to_bracket();
  return c != kEndOfInput;
}

// After an opening quote: a bracket between it and its closing quote, in
// a font of its own at most (`\fB]\fP'), is named, not used, and is read
// here with the font changes. is_closing tells the closing quote without
// reading it, which is left unread.
template <typename Input, typename IsClosing>
bool read_quoted_bracket(Input& reader, IsClosing&& is_closing) {
  std::array<int, 32> read;
  size_t count = 0;
  // Each of them leaves room for one character more.
  const auto font_change_read = [&reader, &read, &count] {
    if (!comes_next(reader, {'\\', 'f'})) return true;
    read[count++] = reader.get_char();
    return record_escape(reader, read, count) && count < read.size();
  };
  if (font_change_read()) {
    const int c = reader.get_char();
    read[count++] = c;
    if (is_bracket(c) && count < read.size() && font_change_read() && is_closing()) return true;
  }
  while (count > 0) reader.unget_char(read[--count]);
  return false;
}

// A word in quotes that names characters, as "*[?/" in \(oq*[?/\(cq or
// the pattern in "\fI[]\-]\fP": where its brackets do not balance, they
// are shown rather than used, and the word is read here, up to its closing
// quote, which is_closing tells without reading it. Elsewhere nothing is
// read.
template <typename Input, typename IsClosing>
void read_quoted_word(Input& reader, IsClosing&& is_closing) {
  constexpr size_t kLongestWord = 64;
  std::array<int, kLongestWord> read;
  size_t count = 0;
  std::array<int, 3> open{};
  bool balanced = true;
  const auto word_ends = [&] {
    for (;;) {
      if (count > 0 && is_closing()) return true;
      const int c = reader.get_char();
      if (is_line_end(c) || is_blank(c) || count == kLongestWord) {
        reader.unget_char(c);
        return false;
      }
      read[count++] = c;
      if (c == '\\') {
        if (!record_escape(reader, read, count)) return false;
        continue;
      }
      if (!is_bracket(c)) continue;
      int& depth = open[bracket_kind(c)];
      if (is_opening_bracket(c)) {
        ++depth;
      } else if (depth == 0) {
        balanced = false;
      } else {
        --depth;
      }
    }
  };
  if (word_ends() && (!balanced || open != std::array<int, 3>{})) return;
  while (count > 0) reader.unget_char(read[--count]);
}

// The innermost quotation, where it is open and an apostrophe closes it.
const Position* open_quotation(const Checker& checker) {
  if (!checker.settings.pair_quotes || !quotation_open(checker)) return nullptr;
  const DelimiterStack& stack =
      checker.settings.nested ? checker.stacks.nesting_stack : checker.stacks.backquote_stack;
  return &stack.entries[stack.count - 1];
}

void close_quotation(Checker& checker, const Position& at) {
  pop_delimiter_at(checker, checker.stacks.nesting_stack, at, '`');
  pop_delimiter_at(checker, checker.stacks.backquote_stack, at, '`');
}

// Whether the name that an escape in text reads does something to what
// follows: a bracket that opens no name, a printed backslash, a quote.
bool name_has_work(ShortName name) {
  return name == kUnclosed || name == short_name('r', 's') || closing_quote_of(name) != kNoName ||
         name == short_name('a', 'q') || name == short_name('A', 'q');
}

// An escape in text whose letter was just read: its argument, and what the
// special character or string it names does to what follows.
void read_escape_in_text(Checker& checker, int letter) {
  Reader& reader = checker.reader;
  const Position at = reader.position;
  const ShortName name = read_escape(reader, letter, 0);
  if (!name_has_work(name)) return;
  if (name == kUnclosed) {
    // "\[" that opens no name: the bracket is one.
    checker.rules.dispatch['['](checker);
    return;
  }
  if (name == short_name('r', 's')) {
    read_described_escape(checker);
    return;
  }
  const ShortName closing = closing_quote_of(name);
  if (closing != kNoName) {
    const auto closing_next = [&reader, closing] { return closing_quote_next(reader, closing); };
    if (read_quoted_bracket(reader, closing_next)) return;
    read_quoted_word(reader, closing_next);
  }
  // The apostrophe as a special character or as the string of the man
  // macros closes a quotation like the apostrophe itself, unless a word
  // goes on after it.
  if ((name == short_name('a', 'q') || name == short_name('A', 'q')) &&
      open_quotation(checker) != nullptr && !is_letter(reader.peek_char())) {
    close_quotation(checker, at);
  }
}

// Whether c, after a word, ends it: a blank, a line end or punctuation.
bool ends_word(int c) {
  return is_line_end(c) || is_blank(c) || c == ',' || c == '.' || c == ';' || c == ':' ||
         c == ')' || c == ']' || c == '\\';
}

// ---------------------------------------------------------------- control lines

bool is_name_character(int c) { return !is_line_end(c) && !is_blank(c) && c != '\\'; }

// Whether what stands after a name ends it, as groff reads a request's.
bool ends_name(int c) { return is_line_end(c) || c == ' ' || c == '\\'; }

constexpr Reader::ByteFlags kLineFeed = [] {
  Reader::ByteFlags flags{};
  flags['\n'] = true;
  return flags;
}();

// The name that ends a block of lines (ignored lines, a macro's body): a
// line that begins with a period, blanks at most and it.
struct BlockEnd {
  std::array<int, 32> name{};
  size_t length = 0;
};

// Reads the name given after a request's name, or "." where none is.
BlockEnd read_block_end(Reader& reader) {
  BlockEnd end;
  while (is_blank(reader.peek_char())) reader.get_char();
  while (is_name_character(reader.peek_char()) && end.length < end.name.size()) {
    end.name[end.length++] = reader.get_char();
  }
  if (end.length == 0) end.name[end.length++] = '.';
  return end;
}

// At the start of a line: whether it ends the block. What it reads of the
// line is no line end.
bool ends_block(Reader& reader, const BlockEnd& end) {
  if (reader.peek_char() != '.') return false;
  reader.get_char();
  while (is_blank(reader.peek_char())) reader.get_char();
  size_t matched = 0;
  while (matched < end.length && reader.peek_char() == end.name[matched]) {
    reader.get_char();
    ++matched;
  }
  return matched == end.length && ends_name(reader.peek_char());
}

// After ".ig" or "'ig": the lines up to the one that ends them, which is
// skipped up to its line feed.
void skip_ignored_lines(Checker& checker, const Position& start) {
  Reader& reader = checker.reader;
  const BlockEnd end = read_block_end(reader);
  for (;;) {
    if (reader.skip_until(kLineFeed) == kEndOfInput) {
      report_unclosed_region(checker, start, ".ig");
      return;
    }
    reader.get_char();
    if (ends_block(reader, end)) {
      reader.skip_until(kLineFeed);
      return;
    }
  }
}

enum class ControlLine { kInText, kInMacroBody };
void read_control_line(Checker& checker, const Position& start, ControlLine where);

// A character of a macro's body or a string's definition, which groff
// reads in copy mode: a run of backslashes is one escape, which the macro
// or the string will hold; the text is checked as any other.
void read_copied_character(Checker& checker, int c) {
  Reader& reader = checker.reader;
  if (c != '\\') {
    checker.rules.dispatch[static_cast<unsigned char>(c)](checker);
    return;
  }
  while (reader.peek_char() == '\\') reader.get_char();
  const int letter = reader.peek_char();
  if (is_line_end(letter)) return;
  reader.get_char();
  if (letter == '"' || letter == '#') {
    skip_line_comment(checker);
  } else if (letter == 'e') {
    read_described_escape(checker);
  } else {
    read_escape_in_text(checker, letter);
  }
}

// Skips the name that a request defines, after blanks.
void skip_defined_name(Reader& reader) {
  while (is_blank(reader.peek_char())) reader.get_char();
  while (is_name_character(reader.peek_char())) reader.get_char();
}

// After ".de" and its kin: the body of the macro up to the line that ends
// it.
void read_macro_body(Checker& checker, const Position& start) {
  Reader& reader = checker.reader;
  skip_defined_name(reader);
  const BlockEnd end = read_block_end(reader);
  reader.skip_until(kLineFeed);
  for (;;) {
    const int c = reader.get_char();
    if (c == kEndOfInput) {
      report_unclosed_region(checker, start, ".de");
      return;
    }
    if (c != '\n') {
      read_copied_character(checker, c);
      continue;
    }
    if (ends_block(reader, end)) {
      reader.skip_until(kLineFeed);
      return;
    }
    if (reader.peek_char() == '.') {
      reader.get_char();
      const Position control = reader.position;
      read_control_line(checker, control, ControlLine::kInMacroBody);
    }
  }
}

// After ".ds" and its kin: the string's name, and its definition up to the
// end of the line.
void read_string_definition(Checker& checker) {
  Reader& reader = checker.reader;
  skip_defined_name(reader);
  while (!is_line_end(reader.peek_char())) read_copied_character(checker, reader.get_char());
}

// Whether, after a macro's first argument, the line holds no other but
// punctuation (".BR { ,"); nothing is read.
bool nothing_but_punctuation_follows(Reader& reader) {
  constexpr size_t kLongestRest = 16;
  std::array<int, kLongestRest> read;
  size_t count = 0;
  int c = reader.get_char();
  while (count + 1 < kLongestRest && !is_line_end(c)) {
    // A zero-width character, "\&", may stand among them.
    if (c == '\\') {
      read[count++] = c;
      c = reader.get_char();
      if (c != '&') break;
    } else if (!is_blank(c) && c != ',' && c != '.' && c != ';' && c != ':') {
      break;
    }
    read[count++] = c;
    c = reader.get_char();
  }
  const bool alone = is_line_end(c);
  reader.unget_char(c);
  while (count > 0) reader.unget_char(read[--count]);
  return alone;
}

// The reader as the look-ahead of nroff_request, which reads what it has
// looked at: next(k) reads the characters before the k-th and peeks at it.
class ReadingOn {
 public:
  explicit ReadingOn(Reader& reader) : reader_(reader) {}
  int operator()(int k) {
    for (; read_ + 1 < k; ++read_) reader_.get_char();
    return reader_.peek_char();
  }

 private:
  Reader& reader_;
  int read_ = 0;
};

// A control line begins after its control character, which began a line:
// the requests that make groff skip text, or read it in a way of its own,
// and a bracket that is the only argument of a macro (".B ]"), which is
// shown. In a macro's body, only the text of an "el" is passed over.
void read_control_line(Checker& checker, const Position& start, ControlLine where) {
  Reader& reader = checker.reader;
  // The request's name is read, and the blanks after it where a bracket
  // may come next.
  const NroffRequest request = nroff_request(ReadingOn(reader));
  // The text of an "el" is the other branch of the "ie" before it, which
  // is the one read.
  if (request == NroffRequest::kElse) {
    reader.skip_until(kLineFeed);
    return;
  }
  if (where == ControlLine::kInMacroBody) return;
  switch (request) {
    case NroffRequest::kIgnore:
      skip_ignored_lines(checker, start);
      return;
    case NroffRequest::kMacro:
      read_macro_body(checker, start);
      return;
    case NroffRequest::kString:
      read_string_definition(checker);
      return;
    case NroffRequest::kRegister:
      // A register's name may be any characters: ".nr )A 10n".
      skip_defined_name(reader);
      return;
    case NroffRequest::kBracket: {
      const int c = reader.get_char();
      const bool alone = nothing_but_punctuation_follows(reader);
      reader.unget_char(c);
      if (alone) read_shown_bracket(checker, c);
      return;
    }
    case NroffRequest::kText:
    case NroffRequest::kElse:
    case NroffRequest::kNotKnown:
      return;
  }
}

}  // namespace

bool is_nroff_list_label(const uint8_t* begin, const uint8_t* closer, bool begin_starts_line) {
  const auto starts_line = [begin, begin_starts_line](const uint8_t* p) {
    return p == begin ? begin_starts_line : p[-1] == '\n' || p[-1] == '\r';
  };
  const uint8_t* label = closer;
  while (label != begin && (is_letter(label[-1]) || is_digit(label[-1]))) --label;
  const uint8_t* p = label;
  // A font change just before it, which the walk took in: "\fB".
  if (label != begin && label[-1] == '\\' && closer - label >= 3 && label[0] == 'f') {
    p = label - 1;
    label += 2;
  }
  while (p != begin && is_blank(p[-1])) --p;
  if (!starts_line(p)) {
    // The first argument of a macro: ".IP ", "'B ".
    const uint8_t* const name_end = p;
    while (p != begin && is_letter(p[-1])) --p;
    if (p == name_end || p == begin || (p[-1] != '.' && p[-1] != '\'') || !starts_line(p - 1)) {
      return false;
    }
  }
  return is_list_label(label, closer, true);
}

void on_nroff_escape(Checker& checker) { read_escape_in_text(checker, checker.reader.cur_char); }

int nroff_escape_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                      size_t& resume) {
  BytesInput input(data, from, end);
  const ShortName name = read_escape(input, data[from - 1], 0);
  if (input.ran_out()) return kNotKnownHere;
  // What read_escape_in_text does after the name, which reads alone but
  // where it uses a bracket or may close a quotation.
  if (name == kUnclosed) return 1;
  if (name == short_name('r', 's')) {
    if (read_described_text(input) != 0) return 1;
  } else if (name_has_work(name)) {
    const ShortName closing = closing_quote_of(name);
    if (closing != kNoName) {
      const auto closing_next = [&input, closing] { return closing_quote_next(input, closing); };
      if (!read_quoted_bracket(input, closing_next)) read_quoted_word(input, closing_next);
    }
    if ((name == short_name('a', 'q') || name == short_name('A', 'q')) &&
        open_quotation(checker) != nullptr) {
      return 1;
    }
  }
  if (input.ran_out()) return kNotKnownHere;
  resume = input.at();
  return 0;
}

void on_nroff_printed_backslash(Checker& checker) { read_described_escape(checker); }

int nroff_printed_backslash_look(const Checker&, const uint8_t* data, size_t from, size_t end,
                                 size_t& resume) {
  BytesInput input(data, from, end);
  const int shown = read_described_text(input);
  if (input.ran_out()) return kNotKnownHere;
  if (shown != 0) return 1;
  resume = input.at();
  return 0;
}

int nroff_font_name_look(const Checker&, const uint8_t* data, size_t from, size_t end,
                         size_t& resume) {
  BytesInput input(data, from, end);
  if (data[from - 1] == '(') {
    read_two_characters(input);
  } else if (read_bracketed(input, false) == kUnclosed) {
    return 1;
  }
  if (input.ran_out()) return kNotKnownHere;
  resume = input.at();
  return 0;
}

void on_nroff_font_name(Checker& checker, const Position&) {
  Reader& reader = checker.reader;
  if (reader.cur_char == '(') {
    read_two_characters(reader);
  } else if (read_bracketed(reader, false) == kUnclosed) {
    reader.unget_char('[');
  }
}

void on_nroff_italics(Checker& checker, const Position&) {
  Reader& reader = checker.reader;
  if (double_quote_before(reader, 3)) {
    read_quoted_word(reader, [&reader] { return closing_double_quote_next(reader); });
  } else {
    read_delimiters_in_own_font(checker);
  }
}

int nroff_italics_look(const Checker&, const uint8_t* data, size_t from, size_t end,
                       size_t& resume) {
  // The backslash stands three bytes before from; what stands before it
  // in an earlier block is left to the scan loop.
  if (from < 4 || data[from - 4] == '"') return 1;
  if (from >= end || data[from] == '\r') return kNotKnownHere;
  if (shown_in_own_font(data[from])) return 1;
  resume = from;
  return 0;
}

void on_nroff_bold_delimiter(Checker& checker, const Position&) {
  checker.reader.unget_char(checker.reader.cur_char);
  read_delimiters_in_own_font(checker);
}

void on_nroff_apostrophe(Checker& checker) {
  Reader& reader = checker.reader;
  const Position at = reader.position;
  const int before = reader.prev_char;
  if (before == '\n') {
    read_control_line(checker, at, ControlLine::kInText);
    return;
  }
  // A bracket quoted alone, and its closing quote.
  if (read_quoted_bracket(reader, [&reader] { return comes_next(reader, {'\''}); })) {
    reader.get_char();
    return;
  }
  const bool pair = reader.peek_char() == '\'';
  // A straight apostrophe that closes no quotation is one in a word, a
  // possessive, or a quote of its own kind.
  if (!quotation_open(checker)) {
    if (pair) reader.get_char();
    return;
  }
  if (pair) {
    reader.get_char();
    apostrophe_step(checker, at, before);
    return;
  }
  on_apostrophe(checker);
}

int nroff_apostrophe_look(const Checker& checker, const uint8_t* data, size_t at, size_t end,
                          int before, size_t& resume) {
  const auto next = [data, at, end](int k) {
    const size_t after = at + static_cast<size_t>(k);
    return after < end && data[after] != '\r' ? int{data[after]} : kNotKnownHere;
  };
  // A line end the reader folds is left to it.
  if (before == '\r') return 1;
  if (before == '\n') {
    const NroffRequest request = nroff_request(next);
    if (request == NroffRequest::kNotKnown) return kNotKnownHere;
    if (request != NroffRequest::kText) return 1;
    resume = at + 1;
    return 0;
  }
  const int first = next(1);
  if (first == kNotKnownHere) return kNotKnownHere;
  if (is_bracket(first)) return 1;
  if (first == '\\') {
    const int second = next(2);
    if (second == kNotKnownHere) return kNotKnownHere;
    if (second == 'f') return 1;
  }
  if (quotation_open(checker)) return 1;
  resume = at + (first == '\'' ? 2 : 1);
  return 0;
}

void on_nroff_backquote(Checker& checker) {
  Reader& reader = checker.reader;
  const Position at = reader.position;
  const int before = reader.prev_char;
  const bool pair = reader.peek_char() == '`';
  if (pair) reader.get_char();
  // A bracket quoted alone; its closing quote is read too where it is an
  // apostrophe, and does nothing where it is the apostrophe's special
  // character or string.
  const auto apostrophes_next = [&reader, pair] {
    return pair ? comes_next(reader, {'\'', '\''}) : comes_next(reader, {'\''});
  };
  const auto closing_next = [&reader, pair, &apostrophes_next] {
    return apostrophes_next() || (!pair && (closing_quote_next(reader, short_name('a', 'q')) ||
                                            closing_quote_next(reader, short_name('A', 'q'))));
  };
  if (read_quoted_bracket(reader, closing_next)) {
    if (apostrophes_next()) {
      reader.get_char();
      if (pair) reader.get_char();
    }
    return;
  }
  // Backquotes that quote a shell command: the second on the line closes
  // the first.
  const Position* open = open_quotation(checker);
  if (open != nullptr && open->line == at.line) {
    close_quotation(checker, at);
    return;
  }
  // A backquote written for an apostrophe at the end of a word ("\(oq0`,
  // refs/tags`") opens nothing: a quotation opens before its word.
  if (!pair && (is_letter(before) || is_digit(before)) && ends_word(reader.peek_char())) return;
  backquote_step(checker, at, before);
}

void on_nroff_period(Checker& checker) {
  if (checker.reader.prev_char != '\n') return;
  const Position start = checker.reader.position;
  read_control_line(checker, start, ControlLine::kInText);
}

}  // namespace pairscan
