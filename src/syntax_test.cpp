#include "syntax.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "checker.hpp"
#include "steps.hpp"
#include "syntax_test_support.hpp"

namespace pairscan {
namespace {

void prose_syntax_strict(Settings& s) { s.syntax = s.strict = true; }

// Whether the closing parenthesis after text ends a list label, text
// starting a line, with the labels of the lines before it read first.
bool label_after(const std::vector<std::string_view>& lines_before, std::string_view text) {
  std::array<ListLabel, 2> last{};
  const auto ends_label = [&last](std::string_view line) {
    const auto* const begin = reinterpret_cast<const uint8_t*>(line.data());
    return is_list_label(begin, begin + line.size(), true, last);
  };
  for (const std::string_view line : lines_before) ends_label(line);
  return ends_label(text);
}

TEST(ListLabels, AtTheStartOfALine) {
  const struct {
    std::vector<std::string_view> before;
    std::string_view text;
    bool label;
  } cases[] = {
      // The first of a list, or one that goes on from the label before.
      {{}, "1", true},
      {{}, "0", true},
      {{}, "  a", true},
      {{}, "\tI", true},
      {{}, "3b", true},
      {{"1"}, "2", true},
      {{"1", "2"}, "2", true},
      {{"a"}, "  b", true},
      {{"i", "ii", "iii"}, "\tiv", true},
      {{"1", "a", "b"}, "2", true},
      {{"i", "ii", "iii", "iv", "v", "vi", "vii"}, "viii", true},
      {{"0", "1"}, "2", true},
      // A copyright sign that lost its opener, a label out of its list.
      {{}, "C", false},
      {{}, "  c", false},
      {{}, "2", false},
      {{"1"}, "3", false},
      {{"a"}, "c", false},
      {{}, "viii", false},
      // No label at all.
      {{}, "1234", false},
      {{}, "abc", false},
      {{}, "iiiii", false},
      {{}, "Vi", false},
      {{}, "x1", false},
      {{}, "", false},
      {{}, "  ", false},
      {{}, "a.b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(label_after(c.before, c.text), c.label) << c.text;
}

// With no labels read before it, as where a language reads its own: any
// label that begins its line.
TEST(ListLabels, AnyAtTheStartOfALine) {
  const struct {
    std::string_view text;
    bool label;
  } cases[] = {
      {"1", true}, {"  b", true},   {"\tiv", true}, {"viii", true},   {"123", true},
      {"C", true}, {"1234", false}, {"abc", false}, {"see 2", false}, {"a.b", false},
  };
  for (const auto& c : cases) {
    const auto* const begin = reinterpret_cast<const uint8_t*>(c.text.data());
    EXPECT_EQ(is_list_label(begin, begin + c.text.size(), true), c.label) << c.text;
  }
}

TEST(ListLabels, InRunningText) {
  const struct {
    std::vector<std::string_view> before;
    std::string_view text;
    bool label;
  } cases[] = {
      // A list starts after a colon.
      {{}, "two things: 1", true},
      {{}, "reasons: a", true},
      {{}, "caused by: i", true},
      {{}, "reasons:  A", true},
      {{}, "steps: 2", false},
      {{}, "steps: b", false},
      {{}, "steps:1", false},
      // A label goes on from the one read before it, of its own kind.
      {{"things: 1"}, "code; 2", true},
      {{"things: 1"}, "code; 3", false},
      {{"reasons: a"}, "and b", true},
      {{"reasons: a"}, "and c", false},
      {{"by: i"}, "or ii", true},
      {{"of 3a"}, "or 3b", true},
      {{"of 3b"}, "or 4", true},
      {{"granted: 1", "code; 2", "by: i", "or ii"}, "or 3", true},
      {{"i", "ii", "iii"}, "or iv", true},
      {{"A"}, "and B", true},
      {{"a"}, "and B", false},
      {{"i"}, "or II", false},
      // A numbered item's part stands alone.
      {{}, "in 2b", true},
      // Anything else may be a parenthesis that lost its opener.
      {{}, "see 2", false},
      {{}, "see a", false},
      {{}, "word2", false},
      {{"1"}, "f2", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(label_after(c.before, c.text), c.label) << c.text;
  }
}

TEST(ProseSyntax, EmoticonsThatOpenNothing) {
  const struct {
    std::string_view before;
    bool from_start;
    std::string_view after;
    bool ends;
    int expected;
  } cases[] = {
      // A face after white space or the start, before white space, the end
      // or punctuation.
      {"it failed :-", false, "\n", false, 1},
      {"again ;-", false, ". Then", false, 1},
      {":", true, "", true, 1},
      {"so :", false, " x", false, 1},
      {" ;", false, "!\n", false, 1},
      // Pathspec magic, code and words are no faces.
      {"see :", false, "glob)", false, 0},
      {"x:-", false, " y", false, 0},
      {"$((a);", false, "b))", false, 0},
      {"a -", false, " b", false, 0},
      {"so :-", false, ".x", false, 0},
      // What the look cannot tell.
      {"so :-", false, "", false, kNotKnownHere},
      {"so :-", false, ".", false, kNotKnownHere},
  };
  for (const auto& c : cases) {
    const auto* const begin = reinterpret_cast<const uint8_t*>(c.before.data());
    EXPECT_EQ(opens_emoticon(begin, begin + c.before.size(), c.from_start,
                             TextLookahead{c.after, c.ends}),
              c.expected)
        << c.before << "(" << c.after;
  }
}

TEST(ProseSyntax, ParagraphsUnderTheOption) {
  const std::string input = "a (b\n\nc d)\n";
  EXPECT_EQ(check(input, prose_syntax_strict, true, 4096), (Outcome{"", 0}));
  const auto paragraphs = [](Settings& s) {
    prose_syntax_strict(s);
    s.paragraph_reset = true;
  };
  EXPECT_EQ(check(input, paragraphs, true, 4096).error_count, 3);
  // A quotation alone runs on over paragraphs; so does fenced code.
  EXPECT_EQ(check("``a\n\nb'' c\n", paragraphs, true, 4096), (Outcome{"", 0}));
  EXPECT_EQ(check("```\n(\n\n)\n```\n", paragraphs, true, 4096), (Outcome{"", 0}));
}

// The fast path hands prose's backquotes and double quotes over: it
// reports what the character-at-a-time reading reports, whatever the
// blocks.
TEST(ProseSyntax, SameOutputAsPlainReading) {
  const std::vector<std::function<void(Settings&)>> settings = {
      prose_syntax_strict,
      [](Settings& s) {
        prose_syntax_strict(s);
        s.byte_columns = true;
        s.json = true;
      },
      [](Settings& s) {
        prose_syntax_strict(s);
        s.nested = false;
      },
      [](Settings& s) {
        prose_syntax_strict(s);
        s.paragraph_reset = true;
      },
  };
  const std::vector<std::string> pieces = {
      "```",   "```sh\n", "`",   "``",  "\\`",  "'",   "''",   "\"",   "J\"o",  "k\"s",
      "\"[\"", "`((' ",   "'['", "`.",  "`-- ", "`--", ")'s",  "`'",   "(",     ")",
      "[",     "]",       "{",   "}",   "<a",   ">",   "1)",   ": 1)", " 2)",   " a)",
      " b)",   " 3b)",    "ii)", ":-)", ":-(",  " :(", ";-( ", "\\[",  "\\[b]", "\n",
      "\n\n",  "\n \n",   " ",   "\t",  "\r\n", "x",   "it's", "s'",   "  ",
  };
  expect_pieces_read_alike(pieces, settings, 91);
}

}  // namespace
}  // namespace pairscan
