#include "tex_syntax.hpp"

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

// The word tests of the apostrophe, with the characters after it.
TEST(TeXSyntax, QuoteCharactersThatAreText) {
  const struct {
    int before;
    std::string after;
    int expected;
  } cases[] = {
      {'{', "}", 1},   // \useshorthands{'}
      {'}', "en", 1},  // \textsc{url}'en
      {'}', "s", 1},
      {'}', " ", 0},  // \emph{x}' closes
      {'}', "'", 0},  // \emph{x}''
      {'{', "a", 0},
      {'a', "}", 0},
      {' ', "}", 0},
      {'{', "", kNotKnownHere},
      {'}', "", kNotKnownHere},
      {'x', "", 0},  // no look needed
  };
  for (const auto& c : cases) {
    const auto next = [&c](int k) {
      return static_cast<size_t>(k) <= c.after.size() ? int{c.after[k - 1]} : kNotKnownHere;
    };
    EXPECT_EQ(tex_quote_is_text(c.before, next), c.expected)
        << static_cast<char>(c.before) << "'" << c.after;
  }
}

TEST(TeXSyntax, ReadsTeXInTeXAndBibTeX) {
  EXPECT_TRUE(reads_tex(Mode::kTeX));
  EXPECT_TRUE(reads_tex(Mode::kBibTeX));
  for (Mode mode : {Mode::kNone, Mode::kLisp, Mode::kNroff, Mode::kScribe, Mode::kTeXinfo}) {
    EXPECT_FALSE(reads_tex(mode));
  }
}

// What is skipped counts nothing; what is still found counts.
TEST(TeXSyntax, CountsWhatIsStillFound) {
  const struct {
    const char* input;
    int64_t errors;
  } cases[] = {
      {"a % (\n", 0},
      {"\\emph{x % }\n", 1},
      {"\\verb|(| \\verb*+[+\n", 0},
      {"\\verb|(\n", 1},
      {"\\begin{verbatim}\n(\n\\end{verbatim}\n", 0},
      {"\\begin{verbatim*}\n(\n", 1},
      {"\\begin{lstlisting}\n(\n\\end{lstlisting}\n(\n", 1},
      {"\\url{a%b(} \\path{c(}\n", 0},
      {"\\url{a%b(\n", 1},
      {"\\lstinline!(! \\lstinline{[}\n", 0},
      {"\\[ f' \\] \\( g' \\) \\begin{gather*} h' \\end{gather*}\n", 0},
      {"\\[ x\n", 1},
      {"\\begin{multline} x \\end{multline*}\n", 1},
      {"\\( a \\( b \\)\n", 1},
      {"a < b > c \"a\n", 0},
      {"``a\n", 2},
      {"\\char`\\{ \\catcode`\\%=12 {`a} {'}\n", 0},
      {"\\@ifnextchar[{x}{y}\n", 0},
      {"\\@ifnextchar\\x[{x}{y}\n", 1},
      {"{$}\n", 0},
      // Brackets alone in braces, but for a few signs, are text.
      {"\\bibpunct{(}{)} {[}a{]} escapeinside={(*@}{@*)}\n", 0},
      {"\\emph{(a}\n", 2},
      {"\\{(} x\n", 3},
      // Met where a pop fails: the brackets around keep their pairs, and
      // the signs beside the bracket are looked at whatever stands there.
      {"(see \\bibpunct{(}{)} here) [x {[} y] {(*@!} {!*]} {a;)}\n", 0},
      {"{(*@!|}\n", 2},
      {"{( }\n", 2},
      {"{a(}\n", 2},
      {"{)a}\n", 3},
      {"{ab)}\n", 3},
      // Read again after a look-ahead gave it back.
      {"\\begin{enumerate}[label={(*@}] \\item x \\end{enumerate}\n", 0},
      // Labels with a closing parenthesis of their own.
      {"\\begin{enumerate}[label=\\alph*)] \\begin{enumerate}[a)]\n", 0},
      {"\\begin{enumerate}[(a] x\n", 2},
      {"\\regexp{^(.+)$}\n", 0},
  };
  for (const auto& c : cases) {
    for (bool fast : {false, true}) {
      EXPECT_EQ(check(c.input, tex_syntax_strict, fast, 4096).error_count, c.errors)
          << c.input << (fast ? " (fast)" : " (plain)");
    }
  }
}

// Without -syntax none of it holds.
TEST(TeXSyntax, NothingWithoutTheOption) {
  const auto tex_strict = [](Settings& s) {
    apply_tex_preset(s);
    s.strict = true;
  };
  for (const char* input : {"a % (\n", "\\verb|(|\n", "\\[ f' \\]\n", "\\url{(}\n"}) {
    EXPECT_NE(check(input, tex_strict, false, 4096).error_count, 0) << input;
  }
}

// The fast path hands every byte of these rules over: it reports what the
// character-at-a-time reading reports, whatever the blocks. (The pieces
// make no list label, "a)" at the start of a line, which is told by what
// the block holds before it.)
TEST(TeXSyntax, SameOutputAsPlainReading) {
  const std::vector<std::function<void(Settings&)>> settings = {
      tex_syntax_strict,
      [](Settings& s) {
        apply_bibtex_preset(s);
        s.syntax = true;
        s.strict = true;
      },
      [](Settings& s) {
        tex_syntax_strict(s);
        s.paragraph_reset = true;
        s.byte_columns = true;
      },
      [](Settings& s) {
        tex_syntax_strict(s);
        s.json = true;
        s.nested = false;
      },
      [](Settings& s) {
        tex_syntax_strict(s);
        s.ignore_backquote = true;
        s.ignore_dollar = true;
      },
  };
  const std::vector<std::string> pieces = {
      "%",
      "% pairscan: ignore",
      "\\%",
      "\\\\",
      "\\verb|",
      "\\verb*+",
      "|",
      "+",
      "\\begin{verbatim}",
      "\\end{verbatim}",
      "\\begin {equation}",
      "\\end{equation}",
      "\\[",
      "\\]",
      "\\(",
      "\\)",
      "\\lstinline[x]{",
      "\\url{",
      "\\path{",
      "}",
      "{",
      "(",
      ")",
      "[",
      "]",
      "`",
      "'",
      "``",
      "''",
      "\"",
      "$",
      "$$",
      "<",
      ">",
      "\\char`\\",
      "\\catcode`",
      "=`\\",
      "`#1",
      "\\expandafter `\\x",
      "\\y `",
      "{`}",
      "`\\\\",
      "`\\x",
      "\\@ifnextchar",
      "\\kernel@ifnextchar",
      "\\@let@token",
      "\n",
      "\n\n",

      " ",
      "\t",
      "\r\n",
      "ab c",
      "x}'s",
      "\f",
      "@x{",
      "\\b",
      "\\e",
      "\\v",
      "\\l",
      "\\u",
      "\\p",
      "\\k",
      "\\@",
      "\\begin{enumerate}[",
      "\\regexp{",
      "{(}",
      "{)}",
      "{*]}",
      "\\{[}",
      "{(*@}",
      "{@*)}",
      "{a(}",
      "\\begin{enumerate}[label={(*@}",
      "(",
      "]",
  };
  expect_pieces_read_alike(pieces, settings, 20);
}

// ---------------------------------------------------------------- macro files

// Definitions and docstrip guards: what TeX reads as no delimiter counts
// nothing; what is still a mistake counts.
TEST(TeXSyntaxMacroFiles, CountsWhatIsStillFound) {
  const struct {
    const char* input;
    int64_t errors;
  } cases[] = {
      // Parameter texts.
      {"\\def\\x[#1]{#1}\\def\\y(#1,#2){}\\gdef\\z#1]{}\n", 0},
      {"\\edef\\x$#1 ${#1}\\xdef\\y#1\\{#2\\}{#2}\n", 0},
      {"\\expandafter\\def\\csname x(\\endcsname{}\n", 0},
      // Where the line holds no body, nothing of it is taken.
      {"[\\edef\\x\\y]%\n", 0},
      {"\\def\\x[%\n", 1},
      // Bodies run nothing.
      {"\\def\\x{$}\\def\\y{\\(}\\def\\z{\\]}\n", 0},
      {"\\def\\x\n  {$\\hbox{$a$}$}\n", 0},
      {"\\newcommand*{\\x}[1][a]{\\verb|#1}\n", 0},
      {"\\newcommand\\x{\\begin{verbatim}}(\n", 1},
      // Openers left open, closers alone.
      {"\\def\\x{\\y[}\\newcommand{\\z}{\\w[#1][}\n", 0},
      {"\\def\\x{(a}\n", 2},
      {"\\def\\x{a]}\n", 3},
      {"\\def\\x{{\\theenumii)}{#1)}\\alph{x})}\n", 0},
      {"\\def\\x{\\theenumii) }\n", 3},
      {"\\def\\x{a)}\n", 3},
      {"\\def\\x{\\y{)a}}\n", 3},
      {"\\theenumii)\n", 2},
      // Environments.
      {"\\newenvironment{x}{(\\left[}{\\right]\\y)}\n", 0},
      {"\\renewenvironment{x}[1]\n  {\\left(}\n  {\\right)}\n", 0},
      {"\\NewDocumentCommand\\x{m O{}}{\\y[}\n", 0},
      // Names and tokens.
      {"\\def\\({$}\\let\\)\\(\\let\\[=\\relax\n", 0},
      {"\\if\\x[\\fi\\ifx(#1\\fi\\ifcat\\noexpand#1\\noexpand]\\fi\\ifnextchar[\n", 0},
      {"\\ifnum(\n", 1},
      // Codes of braces.
      {"\\def\\x{\\iffalse{\\fi\\ifnum`}=0\\fi}\n", 0},
      {"\\def\\x{\\ifnum`{=0\\fi}\n", 1},
      // Docstrip guards.
      {"%<a>\\x{\n%<b>\\y{\n}\n", 0},
      {"%<a>\\x{\n%<a>\\y{\n}\n", 1},
      {"%<a>\\x{\n\n%<b>\\y{\n}\n", 1},
      {"x %<a>{\n", 0},
      {"%<*a>{\n%</a>\n", 0},  // the rest of a block marker line is no code
      {"%<*a>\n[\n%</a>\n%<b>[\n]\n", 0},
      {"%<*a>\n%</a>\n%<b>[\n]\n", 0},
      {"%<a b>{\n", 0},
  };
  for (const auto& c : cases) {
    for (bool fast : {false, true}) {
      EXPECT_EQ(check(c.input, tex_syntax_strict, fast, 4096).error_count, c.errors)
          << c.input << (fast ? " (fast)" : " (plain)");
    }
  }
}

// Both readings agree on pieces of macro files, whatever the blocks.
TEST(TeXSyntaxMacroFiles, SameOutputAsPlainReading) {
  const std::vector<std::function<void(Settings&)>> settings = {
      tex_syntax_strict,
      [](Settings& s) {
        tex_syntax_strict(s);
        s.nested = false;
      },
      [](Settings& s) {
        tex_syntax_strict(s);
        s.json = true;
        s.ignore_bracket = true;
      },
  };
  const std::vector<std::string> pieces = {
      "\\def\\x",
      "\\def\\\\",
      "\\gdef",
      "\\edef\\(",
      "#1",
      "#2]",
      "\\newcommand{\\x}[2][a]",
      "\\newenvironment{e}",
      "\\NewDocumentEnvironment{e}{m}",
      // Bodies right after what the definition reads, which the fast
      // path notes itself.
      "\\def\\x#1{",
      "\\gdef\\@x\\y{",
      "\\newcommand\\x{",
      "\\renewcommand*{\\x}[1][]{",
      "\\newenvironment{e}[1]{",
      "\\DeclareDocumentCommand\\x{m}{",
      "\\RenewDocumentEnvironment{e}{}{",
      "\t",
      "\\let\\)",
      "\\let",
      "=",
      "\\if",
      "\\ifx\\y",
      "\\noexpand",
      "\\left",
      "\\right",
      "\\theenumii",
      "\\ifnum`",
      "\n%<a>",
      "\n%<b>",
      "\n%<*a>",
      "\n%</a>",
      "\n%",
      "{",
      "}",
      "(",
      ")",
      "[",
      "]",
      "$",
      "\\[",
      "\\]",
      "\\verb|",
      "|",
      "\\begin{verbatim}",
      "\\end{verbatim}",
      "%",
      "\n",
      " ",
      "x",
      "\\\\",
      "\\",
  };
  expect_pieces_read_alike(pieces, settings, 21);
}

}  // namespace
}  // namespace pairscan
