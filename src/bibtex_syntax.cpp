#include "bibtex_syntax.hpp"

#include <array>
#include <string_view>

#include "char_class.hpp"
#include "checker.hpp"
#include "handlers.hpp"
#include "steps.hpp"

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

}  // namespace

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
