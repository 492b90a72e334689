#include "texinfo_syntax.hpp"

#include <array>
#include <string_view>

#include "char_class.hpp"
#include "checker.hpp"
#include "driver.hpp"
#include "syntax.hpp"

namespace pairscan {

namespace {

// The longest command name read; a longer one is none of those below.
constexpr size_t kLongestName = kLongestTexinfoCommand;

struct CommandName {
  std::array<char, kLongestName> letters;
  size_t length = 0;
  std::string_view text() const { return {letters.data(), length}; }
};

bool is_blank(int c) { return c == ' ' || c == '\t'; }

// Reads the letters of a command name after first, its first letter, up to
// the first byte that is no letter, which stays unread. False where the
// name is longer than any read here (its last letters then stay unread).
bool read_command_name(Reader& reader, int first, CommandName& name) {
  name.letters[0] = static_cast<char>(first);
  name.length = 1;
  while (is_letter(reader.peek_char())) {
    if (name.length == kLongestName) return false;
    name.letters[name.length++] = static_cast<char>(reader.get_char());
  }
  return true;
}

// The position of the at sign before the letter just read.
Position at_sign_before(const Reader& reader) {
  Position at = reader.position;
  --at.offset;
  --at.column;
  at.delimiter = '@';
  return at;
}

// Texinfo's blocks whose text is skipped: what ends them is a line that
// begins with "@end" and the block's name.
struct TexinfoBlock {
  std::string_view name;
  std::string_view unclosed;  // how a block left open is named
  bool nests;                 // a block of the same name inside it needs its own end
};

constexpr TexinfoBlock kTexinfoBlocks[] = {
    {"ignore", "@ignore", true},
    {"verbatim", "@verbatim", false},
};

// Skips the rest of a block's first line and its body, up to and including
// the name on its "@end" line.
void skip_texinfo_block(Checker& checker, const Position& start, const TexinfoBlock& block) {
  static constexpr Reader::ByteFlags kLineFeed = [] {
    Reader::ByteFlags flags{};
    flags['\n'] = true;
    return flags;
  }();
  Reader& reader = checker.reader;
  int depth = 1;
  CommandName word;
  for (;;) {
    if (reader.skip_until(kLineFeed) == kEndOfInput) {
      report_unclosed_region(checker, start, block.unclosed);
      return;
    }
    reader.get_char();
    while (is_blank(reader.peek_char())) reader.get_char();
    if (reader.peek_char() != '@') continue;
    reader.get_char();
    if (!is_letter(reader.peek_char()) || !read_command_name(reader, reader.get_char(), word)) {
      continue;
    }
    if (word.text() == "end") {
      while (is_blank(reader.peek_char())) reader.get_char();
      if (!is_letter(reader.peek_char()) || !read_command_name(reader, reader.get_char(), word)) {
        continue;
      }
      if (word.text() == block.name && --depth == 0) return;
    } else if (block.nests && word.text() == block.name) {
      ++depth;
    }
  }
}

// Skips "@verb{" and its text, from the delimiting character after the
// brace up to that character and a closing brace.
void skip_verb(Checker& checker, const Position& start) {
  Reader& reader = checker.reader;
  if (reader.peek_char() != '{') return;
  reader.get_char();
  const int delimiter = reader.get_char();
  std::array<char, 7> unclosed = {'@', 'v', 'e', 'r', 'b', '{', static_cast<char>(delimiter)};
  Reader::ByteFlags stops{};
  if (delimiter != kEndOfInput) stops[static_cast<unsigned char>(delimiter)] = true;
  for (;;) {
    if (delimiter == kEndOfInput || reader.skip_until(stops) == kEndOfInput) {
      report_unclosed_region(
          checker, start,
          std::string_view(unclosed.data(), delimiter == kEndOfInput ? 6 : unclosed.size()));
      return;
    }
    reader.get_char();
    if (reader.peek_char() == '}') {
      reader.get_char();
      return;
    }
  }
}

// The reader's look-ahead after the letter that the scan loop read last,
// which is next(1). Where the reader shows its buffer, the bytes are looked
// at there; else, and at a carriage return, which the reader folds, they
// are read and given back when it ends.
class LookaheadAfterLetter {
 public:
  explicit LookaheadAfterLetter(Reader& reader)
      : reader_(reader), letter_(reader.cur_char), shown_(reader.buffered(buffered_)) {}
  LookaheadAfterLetter(const LookaheadAfterLetter&) = delete;
  LookaheadAfterLetter& operator=(const LookaheadAfterLetter&) = delete;
  ~LookaheadAfterLetter() {
    while (count_ > 0) reader_.unget_char(read_[--count_]);
  }
  int operator()(int k) {
    if (k == 1) return letter_;
    const auto back = static_cast<size_t>(k) - 2;
    if (shown_) {
      const size_t at = buffered_.next + back;
      if (at < buffered_.end && buffered_.data[at] != '\r') return buffered_.data[at];
      shown_ = false;
    }
    while (count_ <= back) read_[count_++] = reader_.get_char();
    return read_[back];
  }

 private:
  // Room for the farthest look of the rules: "@end", blanks and the
  // longest name of a block of code.
  static constexpr size_t kRoom = 2 * kLongestTexinfoCommand + 8;
  Reader& reader_;
  const int letter_;
  Reader::Buffered buffered_{};
  bool shown_;
  std::array<int, kRoom> read_;
  size_t count_ = 0;
};

// Whether the command whose first letter the scan loop read last has work
// (see texinfo_command_has_work, which the fast path asks too).
bool texinfo_command_here_has_work(Reader& reader) {
  LookaheadAfterLetter next(reader);
  return texinfo_command_has_work(next) == 1;
}

// After a command that takes a character, which has work: a brace, the
// delimiter (a backslash before it at most) and a brace. The braces do
// what they do.
void read_delimiter_character(Checker& checker) {
  Reader& reader = checker.reader;
  reader.get_char();
  checker.rules.dispatch['{'](checker);
  if (reader.get_char() == '\\') reader.get_char();
  reader.get_char();
  checker.rules.dispatch['}'](checker);
}

// Skips Scribe text up to the character that closes, the at sign read
// last: up to closer, where comment_name is empty; else up to "@end", an
// opener, comment_name and its closer, in any case.
void skip_scribe_text(Checker& checker, const Position& start, int closer,
                      std::string_view comment_name, std::string_view unclosed) {
  Reader& reader = checker.reader;
  Reader::ByteFlags stops{};
  stops[comment_name.empty() ? static_cast<unsigned char>(closer) : '@'] = true;
  for (;;) {
    if (reader.skip_until(stops) == kEndOfInput) {
      report_unclosed_region(checker, start, unclosed);
      return;
    }
    reader.get_char();
    if (comment_name.empty()) return;
    CommandName word;
    if (!is_letter(reader.peek_char()) || !read_command_name(reader, reader.get_char(), word)) {
      continue;
    }
    if (word.length != 3 || (word.letters[0] | 0x20) != 'e' || (word.letters[1] | 0x20) != 'n' ||
        (word.letters[2] | 0x20) != 'd') {
      continue;
    }
    const char end_closer = scribe_closer(reader.peek_char());
    if (end_closer == '\0') continue;
    reader.get_char();
    if (!is_letter(reader.peek_char()) || !read_command_name(reader, reader.get_char(), word)) {
      continue;
    }
    bool same = word.length == comment_name.size();
    for (size_t i = 0; same && i < word.length; ++i) {
      same = (word.letters[i] | 0x20) == comment_name[i];
    }
    if (same && reader.peek_char() == end_closer) {
      reader.get_char();
      return;
    }
  }
}

}  // namespace

void on_texinfo_command(Checker& checker) {
  Reader& reader = checker.reader;
  if (!texinfo_command_here_has_work(reader)) return;
  const Position start = at_sign_before(reader);
  CommandName name;
  read_command_name(reader, reader.cur_char, name);
  Toggles& toggles = checker.toggles;
  switch (texinfo_command(name.text())) {
    case TexinfoCommand::kOther:
      return;
    case TexinfoCommand::kComment:
      skip_line_comment(checker);
      return;
    case TexinfoCommand::kIgnoredBlock:
      skip_texinfo_block(checker, start, kTexinfoBlocks[0]);
      return;
    case TexinfoCommand::kVerbatimBlock:
      skip_texinfo_block(checker, start, kTexinfoBlocks[1]);
      return;
    case TexinfoCommand::kVerb:
      skip_verb(checker, start);
      return;
    case TexinfoCommand::kCodeBlock:
      ++toggles.texinfo_code_blocks;
      return;
    case TexinfoCommand::kEnd:
      // The end of a block of code, as the look-ahead found.
      if (toggles.texinfo_code_blocks != 0) --toggles.texinfo_code_blocks;
      return;
    case TexinfoCommand::kTakesCharacter:
      read_delimiter_character(checker);
      return;
  }
}

void on_scribe_command(Checker& checker) {
  Reader& reader = checker.reader;
  {
    LookaheadAfterLetter next(reader);
    if (scribe_command_has_work(next) != 1) return;
  }
  const Position start = at_sign_before(reader);
  CommandName name;
  read_command_name(reader, reader.cur_char, name);
  const int opener = reader.get_char();
  const char closer = scribe_closer(opener);
  std::array<char, 24> unclosed{};
  size_t length = 0;
  for (const char c : std::string_view("@")) unclosed[length++] = c;
  for (size_t i = 0; i < name.length; ++i) unclosed[length++] = name.letters[i];
  unclosed[length++] = static_cast<char>(opener);
  if ((name.letters[0] | 0x20) == 'c') {
    skip_scribe_text(checker, start, closer, {}, {unclosed.data(), length});
    return;
  }
  CommandName block;
  read_command_name(reader, reader.get_char(), block);
  reader.get_char();
  for (size_t i = 0; i < block.length; ++i) unclosed[length++] = block.letters[i];
  unclosed[length++] = closer;
  skip_scribe_text(checker, start, closer,
                   (block.letters[0] | 0x20) == 'c' ? "comment" : "verbatim",
                   {unclosed.data(), length});
}

void on_doubled_at_sign(Checker& checker) {
  const int c = checker.reader.get_char();
  if (c != kEndOfInput) treat_unescaped_character(checker, c);
}

}  // namespace pairscan
