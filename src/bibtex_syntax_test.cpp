#include "bibtex_syntax.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "checker.hpp"
#include "driver.hpp"
#include "fast/lane.hpp"
#include "options.hpp"
#include "syntax_test_support.hpp"

namespace pairscan {
namespace {

void bibtex_syntax_strict(Settings& s) {
  apply_bibtex_preset(s);
  s.syntax = s.strict = true;
}

TEST(BibTeXSyntax, EntryClosersThatShowDamage) {
  const struct {
    uint16_t depth;
    int before;
    std::string_view after;
    int expected;
  } cases[] = {
      // The brace would close the entry.
      {1, 'x', ",\n", 1},
      // A comma after a brace that begins its line: the entry ends where
      // the next one or the end follows, else a field's brace closes.
      {1, '\n', ",\n\n@misc{", 0},
      {1, '\n', ",  ", kNotKnownHere},
      {1, '\n', ",\n  year = 2000,\n", 1},
      {1, ' ', ",\n@misc{", 1},
      {1, kNotKnownHere, ",\n@misc{", kNotKnownHere},
      {1, 'x', "\n}\n", 1},
      {1, 'x', "\n  }  \n", 1},
      {1, 'x', "\n\n}\n", 0},
      {1, 'x', "\n@book{", 0},
      {1, 'x', " ,", 0},
      {1, '\n', "\nx", 0},
      {1, 'x', "", kNotKnownHere},
      {1, 'x', "\n", kNotKnownHere},
      // More than the entry's opener is open.
      {2, '\n', "\n", 1},
      {2, '\n', "  \n", 1},
      {2, ' ', "\n", kNotKnownHere},
      {2, ' ', "\n\n@misc{", 1},
      {2, ' ', "\n% x\n@misc{", 0},
      {2, ' ', ",\n", 0},
      {2, ' ', "}\n", 0},
      {3, '\n', ",", 0},
      // No entry in braces is open.
      {0, '\n', ",\n", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entry_closer_shows_damage(c.depth, c.before, TextLookahead{c.after, false}),
              c.expected)
        << c.depth << " [" << c.after << "]";
  }
  EXPECT_EQ(entry_closer_shows_damage(2, ' ', TextLookahead{"\n", true}), 1);
}

// The look behind an opener, nearest byte first.
struct TextLookbehind {
  std::string_view text;
  bool from_start;
  int operator()(int k) const {
    const auto back = static_cast<size_t>(k);
    if (back <= text.size()) return static_cast<unsigned char>(text[text.size() - back]);
    return from_start ? kEndOfInput : kNotKnownHere;
  }
};

TEST(BibTeXSyntax, OpenersThatOpenEntries) {
  const struct {
    std::string_view before;
    int expected;
  } cases[] = {
      {"@article", 1},  {"@book ", 1},   {"@\n\nMaNuAl  ", 1},
      {"x @string", 1}, {"title = ", 0}, {"% note = ", 0},
      {"x Webpage", 0}, {"@", 0},        {"book", kNotKnownHere},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(follows_entry_type(TextLookbehind{c.before, false}), c.expected) << c.before;
  }
  EXPECT_EQ(follows_entry_type(TextLookbehind{"book", true}), 0);
}

TEST(BibTeXSyntax, NothingWithoutTheOption) {
  const auto bibtex = [](Settings& s) { apply_bibtex_preset(s); };
  EXPECT_NE(check("see (x\n@book{k, t={a}}\n", bibtex, true, 4096).report, "");
  EXPECT_EQ(check("see (x\n@book{k, t={a}}\n", bibtex_syntax_strict, true, 4096), (Outcome{"", 0}));
}

// What a correct file holds passes; the mistake beside it is found.
TEST(BibTeXSyntax, CommentsLabelsUrlsAndQuotations) {
  const struct {
    std::string_view input;
    bool clean;
  } cases[] = {
      // "%" outside field values, to the end of its line.
      {"% (c) me}\n@book{k, t={x}}\n", true},
      {"@book{k,\n  % t = {x (y},\n  y = {1},\n}\n", true},
      {"@book{k, t = {x}%, y}\n}\n", true},
      {"%@book{k,\n%  t = {x},\n%}\n@book{j, t={x}}\n", true},
      {"@book{k, t = {50% (off}}\n", false},
      {"@book{k, t = \"50% (off\"}\n", false},
      {"@book{k, t = {x},\n  % note\n  y = {(1},\n}\n", false},
      // A label that begins a field value.
      {"@book{k, t = {C) Ketone}}\n", true},
      {"@book{k, t = { ii) x}, u = \"12) y\"}\n", true},
      {"@book{k, t = {See C) Ketone}}\n", false},
      {"@book{k, t = {x\n  2) y}}\n", false},
      {"@book{k, t = {Ca) x}}\n", false},
      // A URL over the lines of its field, and one left open.
      {"@misc{k, n = {\\url{http://x.org/\n  a_(b.html}}}\n", true},
      {"@misc{k, n = {\\url{http://x.org/\n\n@misc{j, t={x}}\n", false},
      // Quotations across braces, and one left open.
      {"@book{k, t = {{``M} S'' {`A} b'}}\n", true},
      {"@book{k, t = {``M}}\n@book{j, t={x}}\n", false},
      {"@book{k, t = {`Mo}}\n", false},
      // A right quotation mark of UTF-8 that closes one in its field.
      {"@book{k, t = {`atoms\xe2\x80\x99?}, u = {``x\xe2\x80\x9d}}\n", true},
      {"@book{k, t = \"{``M} S\xe2\x80\x9d\"}\n", true},
      {"@book{k, t = {`Mo}, a = {O\xe2\x80\x99"
       "Brien}}\n",
       false},
      {"@book{k, t = {``Mo\xe2\x80\x99}}\n", false},
      {"@book{k, t = {`Mo\n\n\xe2\x80\x99}}\n", false},
  };
  for (const auto& c : cases) {
    const std::string input(c.input);
    EXPECT_EQ(check(input, bibtex_syntax_strict, false, 4096).error_count == 0, c.clean) << c.input;
    EXPECT_EQ(check(input, bibtex_syntax_strict, true, 4096),
              check(input, bibtex_syntax_strict, false, 4096))
        << c.input;
  }
}

// The fast path meets every brace that may open or close an entry, and
// hands the other brackets outside entries over: it reports what the
// character-at-a-time reading reports, whatever the blocks.
TEST(BibTeXSyntax, SameOutputAsPlainReading) {
  const std::vector<std::function<void(Settings&)>> settings = {
      bibtex_syntax_strict,
      [](Settings& s) {
        bibtex_syntax_strict(s);
        s.nested = false;
      },
      [](Settings& s) {
        bibtex_syntax_strict(s);
        s.byte_columns = true;
        s.paragraph_reset = true;
      },
      [](Settings& s) {
        bibtex_syntax_strict(s);
        s.json = true;
      },
      [](Settings& s) {
        bibtex_syntax_strict(s);
        s.ignore_paren = true;
      },
  };
  const std::vector<std::string> pieces = {
      "@book{",
      "@article {",
      "@string(",
      "@comment{",
      "@COMMENT(",
      "@",
      "k,",
      "\n  title = ",
      "year = ",
      "{",
      "}",
      "},",
      "}\n",
      "\n}\n",
      "\n}",
      "\"",
      "(",
      ")",
      "[",
      "]",
      "$",
      "'",
      "`",
      "<",
      ">",
      "%",
      "% note = {x},\n",
      "%@book{k,\n",
      "%%  @misc {,\n",
      "\n},\n\n",
      "C) ",
      "{ii)",
      "\\url{",
      "\\url",
      "``",
      "''",
      "\xe2\x80\x99",
      "\xe2\x80\x9d",
      "\\{",
      "\\",
      "\n",
      "\n\n",
      " ",
      "\t",
      "\r\n",
      "x",
      "a@b",
      "{{",
      "}}",
  };
  expect_pieces_read_alike(pieces, settings, 1983);
}

}  // namespace
}  // namespace pairscan
