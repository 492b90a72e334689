/*
 * Tests the look-ahead that decides from the text after an at sign whether a Texinfo or Scribe
 * command has work for the syntax mode. The answer is 1 for work, 0 for none and kNotKnownHere
 * when the text breaks off before the two can be told apart. Two tables fix single answers, and
 * one test holds the Texinfo look-ahead against the classification by texinfo_command. The
 * remaining tests run whole inputs through the checker, to compare reports with and without the
 * option and to compare the fast path with plain reading.
 */
#include "texinfo_syntax.hpp"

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

// The flags are set after the preset, so they hold whatever the preset assigns.
void texinfo_syntax_strict(Settings& s) {
  apply_texinfo_preset(s);
  s.syntax = s.strict = true;
}

void scribe_syntax_strict(Settings& s) {
  apply_scribe_preset(s);
  s.syntax = s.strict = true;
}

TEST(TexinfoSyntax, CommandsWithWork) {
  // Names match whole and in lower case: "commentary " and "C " give 0 though "comment x" and "c "
  // give 1. An answer is held back while more text could change it. "c" may still grow into
  // "code", and "samp{(" may become "samp{(}", which has work, or "samp{()}", which has none.
  const struct {
    std::string_view after_at_sign;
    int expected;
  } cases[] = {
      {"c ", 1},
      {"c\n", 1},
      {"comment x", 1},
      {"code{x}", 0},
      {"cite{x}", 0},
      {"cindex x", 0},
      {"commentary ", 0},
      {"ignore\n", 1},
      {"item x", 0},
      {"verbatim\n", 1},
      {"verb{|x|}", 1},
      {"var{x}", 0},
      {"example\n", 1},
      {"smallexample\n", 1},
      {"lisp\n", 1},
      {"smalllisp\n", 1},
      {"display\n", 0},
      {"end example\n", 1},
      {"end  smalllisp\n", 1},
      {"end itemize\n", 0},
      {"end ignore\n", 0},
      {"samp{(}", 1},
      {"samp{\\)}", 1},
      {"samp{()}", 0},
      {"samp{x}", 0},
      {"code{]}", 1},
      {"kbd{'}", 1},
      {"r{[}", 1},
      {"t{`}", 1},
      {"var{(}", 0},
      {"emph{(}", 0},
      {"{", 1},
      {"}", 1},
      {"@", 1},
      {"\n", 1},
      {"xref{x}", 0},
      {"C ", 0},
      {"", kNotKnownHere},
      {"c", kNotKnownHere},
      {"commen", kNotKnownHere},
      {"end ", kNotKnownHere},
      {"samp{", kNotKnownHere},
      {"samp{(", kNotKnownHere},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texinfo_command_has_work(TextLookahead{c.after_at_sign, false}), c.expected)
        << c.after_at_sign;
  }
  // At the end of the input a name ends.
  EXPECT_EQ(texinfo_command_has_work(TextLookahead{"c", true}), 1);
  // The name is complete here, but with no brace and character after it there is no work.
  EXPECT_EQ(texinfo_command_has_work(TextLookahead{"code", true}), 0);
}

// The look-ahead and the names of the commands tell the same.
TEST(TexinfoSyntax, LookAheadAgreesWithTheNames) {
  const std::string_view names[] = {
      "asis",    "b",    "c",        "cite",    "code",         "comment",   "end",
      "example", "file", "i",        "ignore",  "item",         "kbd",       "key",
      "lisp",    "r",    "samp",     "section", "smallexample", "smalllisp", "t",
      "var",     "verb", "verbatim", "w",       "xref",
  };
  for (const std::string_view name : names) {
    const TexinfoCommand command = texinfo_command(name);
    // The space ends the name, so the look-ahead can decide; a bare "c" would give kNotKnownHere.
    const std::string plain = std::string(name) + " x";
    const int work = texinfo_command_has_work(TextLookahead{plain, false});
    // There is no default case, so a new enumerator needs its own case here, or its names pass
    // through without a check.
    switch (command) {
      case TexinfoCommand::kComment:
      case TexinfoCommand::kIgnoredBlock:
      case TexinfoCommand::kVerbatimBlock:
      case TexinfoCommand::kVerb:
      case TexinfoCommand::kCodeBlock:
        EXPECT_EQ(work, 1) << name;
        break;
      case TexinfoCommand::kOther:
      // An end command depends on the word after it: "end x" closes no block with work, while "end
      // example" in the table above gives 1.
      case TexinfoCommand::kEnd:
        EXPECT_EQ(work, 0) << name;
        break;
      // For these commands the braces decide, so both sides are tried: "samp x" gives 0 and
      // "samp{(}" gives 1.
      case TexinfoCommand::kTakesCharacter:
        EXPECT_EQ(work, 0) << name;
        EXPECT_EQ(texinfo_command_has_work(TextLookahead{std::string(name) + "{(}", false}), 1)
            << name;
        break;
    }
  }
}

TEST(TexinfoSyntax, ScribeCommandsWithWork) {
  // Unlike the Texinfo names, these match in either case. The delimiters must pair up, so
  // "begin(comment]" gives 0, and a comment needs an opening delimiter, so "comment x" gives 0 as
  // well.
  const struct {
    std::string_view after_at_sign;
    int expected;
  } cases[] = {
      {"begin(comment)", 1},
      {"Begin[Verbatim]", 1},
      {"BEGIN<comment>", 1},
      {"begin\"comment\"", 1},
      {"begin(comment]", 0},
      {"begin(itemize)", 0},
      {"begin(commentary)", 0},
      {"comment(x)", 1},
      {"Comment<x>", 1},
      {"comment x", 0},
      {"c[x]", 0},
      {"b(x)", 0},
      {"(", 1},
      {"begin(comm", kNotKnownHere},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scribe_command_has_work(TextLookahead{c.after_at_sign, false}), c.expected)
        << c.after_at_sign;
  }
}

TEST(TexinfoSyntax, NothingWithoutTheOption) {
  const auto texinfo = [](Settings& s) { apply_texinfo_preset(s); };
  const Outcome outcome = check("@c (\n@ignore\n[\n@end ignore\n", texinfo, true, 4096);
  EXPECT_NE(outcome.report, "");
  EXPECT_EQ(outcome.error_count, 0);
  // The same input, now with the option: the lone "(" sits in a comment and the lone "[" in an
  // ignored block, so neither is reported.
  EXPECT_EQ(check("@c (\n@ignore\n[\n@end ignore\n", texinfo_syntax_strict, true, 4096),
            (Outcome{"", 0}));
}

// The fast path hands the at signs of commands with work over: it reports
// what the character-at-a-time reading reports, whatever the blocks.
TEST(TexinfoSyntax, SameOutputAsPlainReading) {
  // Each later entry starts from the strict Texinfo settings and changes a few options on top, so
  // the agreement is also tested with other column, output, nesting and ignore settings.
  const std::vector<std::function<void(Settings&)>> settings = {
      texinfo_syntax_strict,
      scribe_syntax_strict,
      [](Settings& s) {
        texinfo_syntax_strict(s);
        s.paragraph_reset = true;
        s.byte_columns = true;
      },
      [](Settings& s) {
        texinfo_syntax_strict(s);
        s.json = true;
        s.nested = false;
      },
      [](Settings& s) {
        texinfo_syntax_strict(s);
        s.ignore_brace = true;
        s.ignore_at = true;
      },
  };
  // Some pieces are whole commands and others only a beginning or an end, so neighbours can form a
  // command that neither holds alone: "@verb{" followed by "|" reads as "@verb{|".
  const std::vector<std::string> pieces = {
      "@c ",
      "@c",
      "@comment",
      "@code{",
      "@cite{",
      "@ignore\n",
      "@ignore",
      "@end ignore",
      "@end  ",
      "@verbatim\n",
      "@end verbatim",
      "@verb{|",
      "@verb{",
      "|}",
      "|",
      "@example\n",
      "@end example",
      "@smalllisp",
      "@end smalllisp",
      "@samp{(}",
      "@samp{\\",
      "@r{[}",
      "@kbd{'}",
      "@t{",
      "@@",
      "@",
      "@{",
      "@}",
      "@item ",
      "@begin(comment)",
      "@end(comment)",
      "@Begin[verbatim]",
      "@end[Verbatim]",
      "@comment(",
      "@comment<",
      "pairscan: ignore",
      "{",
      "}",
      "(",
      ")",
      "[",
      "]",
      "<",
      ">",
      "'",
      "`",
      "\"",
      "\n",
      "\n\n",
      " ",
      "\t",
      "\r\n",
      "x",
      "ab",
  };
  expect_pieces_read_alike(pieces, settings, 77);
}

}  // namespace
}  // namespace pairscan
