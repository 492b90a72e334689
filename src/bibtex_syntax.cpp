#include "bibtex_syntax.hpp"

#include <array>
#include <string_view>

#include "char_class.hpp"
#include "checker.hpp"
#include "handlers.hpp"
#include "rules.hpp"
#include "steps.hpp"
#include "syntax.hpp"
#include "tex_syntax.hpp"

namespace pairscan {

namespace {

constexpr std::string_view kCommentWord = "comment";

constexpr Reader::ByteFlags flags_of(std::string_view bytes) {
  Reader::ByteFlags flags{};
  for (const char c : bytes) flags[static_cast<unsigned char>(c)] = true;
  return flags;
}

// Reads on over "comment" after an at sign, where that word follows it;
// gives back what it read where it does not.
bool read_comment_word(Reader& reader) {
  std::array<int, kCommentWord.size() + 1> read;
  size_t count = 0;
  const auto next = [&reader, &read, &count](int k) {
    while (count < static_cast<size_t>(k)) read[count++] = reader.get_char();
    return read[static_cast<size_t>(k) - 1];
  };
  const bool follows = word_follows(kCommentWord, next) == 1;
  // The word's letters stay read where it follows.
  const size_t kept = follows ? kCommentWord.size() : 0;
  while (count > kept) reader.unget_char(read[--count]);
  return follows;
}

// Skips the block that begins with the opener read last, a brace or a
// parenthesis, up to the closer that ends it: braces nest in it, and a
// parenthesis ends it outside them.
void skip_comment_block(Checker& checker, const Position& start, int opener) {
  static constexpr Reader::ByteFlags kStops = flags_of("{})");
  Reader& reader = checker.reader;
  uint32_t depth = 0;
  for (;;) {
    const int c = reader.skip_until(kStops);
    if (c == kEndOfInput) {
      report_unclosed_region(checker, start, opener == '{' ? "@comment{" : "@comment(");
      return;
    }
    reader.get_char();
    if (c == '{') {
      ++depth;
    } else if (depth != 0) {
      if (c == '}') --depth;
    } else if ((c == '}') == (opener == '{')) {
      return;
    }
  }
}

// The reader's look-ahead over a few characters, given back when it ends.
class ReaderLookahead {
 public:
  explicit ReaderLookahead(Reader& reader) : reader_(reader) {}
  ReaderLookahead(const ReaderLookahead&) = delete;
  ReaderLookahead& operator=(const ReaderLookahead&) = delete;
  ~ReaderLookahead() {
    while (count_ > 0) reader_.unget_char(read_[--count_]);
  }
  int operator()(int k) {
    while (count_ < static_cast<size_t>(k)) read_[count_++] = reader_.get_char();
    return read_[static_cast<size_t>(k) - 1];
  }

 private:
  Reader& reader_;
  std::array<int, kFarthestLook + 1> read_;
  size_t count_ = 0;
};

// Reports and drops what the nesting stack holds above the entry's
// opener; the brackets among it leave their own stacks too, where they
// are on top there.
void drop_what_fields_left_open(Checker& checker) {
  DelimiterStacks& stacks = checker.stacks;
  DelimiterStack* const own[] = {&stacks.paren_stack, &stacks.bracket_stack, &stacks.brace_stack,
                                 &stacks.angle_stack};
  constexpr std::string_view kOpeners = "([{<";
  const DelimiterStack& nesting = stacks.nesting_stack;
  for (uint16_t i = nesting.count; i-- > 1;) {
    const Position& entry = nesting.entries[i];
    const size_t kind = kOpeners.find(static_cast<char>(entry.delimiter));
    if (kind == std::string_view::npos) continue;
    DelimiterStack& stack = *own[kind];
    if (stack.count != 0 && stack.entries[stack.count - 1].offset == entry.offset) --stack.count;
  }
  unwind_nesting(checker, 1);
}

}  // namespace

namespace {

// Whether the opener read last follows an at sign and an entry type (see
// follows_entry_type), from the bytes the reader keeps before it.
int opener_follows_entry_type(const Reader& reader) {
  Reader::Recent recent;
  bool from_start = false;
  if (!reader.bytes_before_last(recent, from_start)) return 0;
  const auto before = [&recent, from_start](int k) {
    const auto back = static_cast<size_t>(k);
    if (back > recent.length) return from_start ? kEndOfInput : kNotKnownHere;
    return int{recent.bytes[recent.length - back]};
  };
  const int follows = follows_entry_type(before);
  return follows == kNotKnownHere ? 0 : follows;
}

// Whether the reader stands in a field value: in a BibTeX string, or in
// a pair of braces inside the opener of an entry. The braces alone tell,
// as a parenthesis left open in a value leaves them.
bool in_field_value(const Checker& checker) {
  if (checker.toggles.in_bibtex_string) return true;
  // Where every bracket that could delimit an entry is ignored, none is open.
  if (checker.rules.entry_kind < 0) return false;
  const DelimiterStack& openers = entry_openers(checker);
  if (checker.settings.ignore_brace) return openers.count >= 2;
  const bool in_parentheses = openers.count != 0 && openers.entries[0].delimiter == '(';
  return checker.stacks.brace_stack.count >= (in_parentheses ? 1 : 2);
}

// How far the look after a backquote goes for the mark that closes its
// quotation.
constexpr size_t kQuotationLook = 160;

// Whether the quotation that the backquote read last opens, with the one
// after it where second is set, is closed within its field by a right
// quotation mark of UTF-8 (U+2019 after one backquote, U+201D after two)
// before any quote character of ASCII: "`atoms" and U+2019 print as
// "`atoms'" does. The look goes to the end of the field, of the line or of
// the input at most, and the reader gives back what it read.
bool closed_by_utf8_mark(const Checker& checker, Reader& reader, bool second) {
  const bool in_string = checker.toggles.in_bibtex_string;
  // The brace groups open in the field, which the look may leave.
  const int groups = static_cast<int>(checker.stacks.brace_stack.count) - (in_string ? 1 : 2);
  std::array<int, kQuotationLook> read;
  size_t count = 0;
  const auto next = [&reader, &read, &count]() {
    const int c = reader.get_char();
    read[count++] = c;
    return c;
  };
  bool closed = false;
  for (int depth = 0; count + 3 <= read.size();) {
    const int c = next();
    if (c == kEndOfInput || c == '\'' || c == '`' || c == '\n') break;
    if (c == '{') ++depth;
    if ((c == '}' && --depth < -groups) || (c == '"' && in_string && depth == -groups)) break;
    if (c == 0xe2 && next() == 0x80 && next() == (second ? 0x9d : 0x99)) {
      closed = true;
      break;
    }
  }
  while (count > 0) reader.unget_char(read[--count]);
  return closed;
}

// Whether a closing brace after before, which begins its line while
// nothing is open, closes an entry whose head stands in a comment
// ("%@book{k,"), as BibTeX reads it, which has no comments.
bool closes_commented_entry(const Checker& checker, int before) {
  return checker.toggles.entry_head_commented && (before == '\n' || before == '\r') &&
         checker.stacks.brace_stack.count == 0 && checker.stacks.nesting_stack.count == 0;
}

}  // namespace

bool opens_entry_here(const Reader& reader) { return opener_follows_entry_type(reader) == 1; }

void on_bibtex_open_brace(Checker& checker) {
  if (entry_openers(checker).count == 0) {
    note_entry_opener(checker, checker.reader.position, opener_follows_entry_type(checker.reader));
  }
  on_open_brace(checker);
}

void on_bibtex_close_brace(Checker& checker) {
  Reader& reader = checker.reader;
  if (closes_commented_entry(checker, reader.prev_char)) {
    checker.toggles.entry_head_commented = false;
    return;
  }
  const uint16_t depth = delimited_entry_depth(checker);
  int damage;
  {
    ReaderLookahead next(reader);
    damage = entry_closer_shows_damage(depth, reader.prev_char, next);
  }
  if (damage == 1 && depth == 1) {
    // The closer of a field whose opening brace is missing: the entry goes
    // on.
    report_underflow(checker, '{');
    if (checker.settings.nested) report_underflow(checker, '{');
    return;
  }
  if (damage == 1 && checker.settings.nested) drop_what_fields_left_open(checker);
  on_close_brace(checker);
}

bool closes_field_label(const Checker& checker, const uint8_t* begin, const uint8_t* closer) {
  if (!checker.settings.nested || delimited_entry_depth(checker) != 2) return false;
  const uint8_t* p = closer;
  while (p != begin && closer - p < 5 && (is_letter(p[-1]) || is_digit(p[-1]))) --p;
  while (p != begin && (p[-1] == ' ' || p[-1] == '\t')) --p;
  return p != begin && (p[-1] == '{' || p[-1] == '"') && is_list_label(p, closer, true);
}

namespace {

// Whether the comment after a percent sign holds the head of an entry ("%@book{k,"): an
// at sign, an entry type and an opener, within its first bytes. The reader gives back what
// it read.
bool comment_holds_entry_head(Reader& reader) {
  constexpr size_t kLook = 64;
  std::array<int, kLook> read;
  size_t count = 0;
  while (count < read.size()) {
    const int c = reader.get_char();
    read[count++] = c;
    if (c == kEndOfInput || c == '\n') break;
  }
  bool holds = false;
  for (size_t at = 0; at < count && !holds; ++at) {
    if (read[at] != '@') continue;
    size_t k = at + 1;
    while (k < count && is_letter(read[k])) ++k;
    const bool typed = k > at + 1;
    while (k < count && (read[k] == ' ' || read[k] == '\t')) ++k;
    holds = typed && k < count && (read[k] == '{' || read[k] == '(');
  }
  while (count > 0) reader.unget_char(read[--count]);
  return holds;
}

}  // namespace

void on_bibtex_percent(Checker& checker) {
  if (in_field_value(checker)) return;
  // Where braces are ignored, no entry is delimited by them.
  if (checker.rules.entry_kind >= 0 && delimited_entry_depth(checker) == 0 &&
      checker.stacks.brace_stack.count == 0 && comment_holds_entry_head(checker.reader)) {
    checker.toggles.entry_head_commented = true;
  }
  on_line_comment(checker);
}

void on_bibtex_url(Checker& checker, const Position& start) {
  static constexpr Reader::ByteFlags kStops = flags_of("{}\n");
  Reader& reader = checker.reader;
  if (reader.peek_char() != '{') return;
  reader.get_char();
  for (uint32_t depth = 1;;) {
    const int c = reader.skip_until(kStops);
    if (c == kEndOfInput) break;
    reader.get_char();
    if (c == '\n') {
      on_newline(checker);
      // An empty line, or the at sign of an entry, ends the field.
      const int next = reader.peek_char();
      if (next == '\n' || next == '\r' || next == '@' || next == kEndOfInput) break;
    } else if (c == '{') {
      ++depth;
    } else if (--depth == 0) {
      return;
    }
  }
  report_unclosed_region(checker, start, "\\url{");
}

void on_bibtex_backquote(Checker& checker) {
  Reader& reader = checker.reader;
  if (!checker.settings.ignore_backquote && !is_text_outside_entries(checker, -1)) {
    const bool second = reader.peek_char() == '`';
    if (second) reader.get_char();
    if (closed_by_utf8_mark(checker, reader, second)) return;
    if (second) reader.unget_char('`');
  }
  on_tex_backquote(checker);
}

void on_bibtex_dollar(Checker& checker) {
  if (!is_text_outside_entries(checker, -1)) on_tex_dollar(checker);
}

void on_bibtex_at_sign(Checker& checker) {
  Reader& reader = checker.reader;
  const Position start = reader.position;
  on_at(checker);
  if (!read_comment_word(reader)) return;
  while (reader.peek_char() == ' ' || reader.peek_char() == '\t') reader.get_char();
  const int opener = reader.peek_char();
  if (opener != '{' && opener != '(') return;
  reader.get_char();
  skip_comment_block(checker, start, opener);
}

}  // namespace pairscan
