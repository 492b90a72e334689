#include "fast/lane.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "checker.hpp"
#include "driver.hpp"
#include "options.hpp"
#include "rules.hpp"

namespace pairscan {
namespace {

struct Outcome {
  std::string report;
  int64_t error_count;
  bool operator==(const Outcome&) const = default;
};

// How a checker reads: one character at a time, or with the wing and the
// kernel given.
struct Reading {
  bool fast = true;
  Kernel kernel = best_kernel();
};

Outcome check(const std::string& input, const std::function<void(Settings&)>& configure,
              Reading reading, size_t read_size) {
  std::string report, messages;
  OutputStream out(&report), err(&messages);
  const auto wing = std::make_unique<FastWing>(reading.kernel);
  auto checker = std::make_unique<Checker>(out, err, reading.fast ? wing->hooks() : Hooks{});
  configure(checker->settings);
  checker->reader.set_read_size(read_size);
  check_buffer(*checker, "t", reinterpret_cast<const uint8_t*>(input.data()), input.size());
  out.flush();
  return {report, checker->error_count};
}

const std::vector<std::pair<const char*, std::function<void(Settings&)>>>& setting_table() {
  static const std::vector<std::pair<const char*, std::function<void(Settings&)>>> table = {
      {"defaults", [](Settings&) {}},
      {"TeX", apply_tex_preset},
      {"BibTeX", apply_bibtex_preset},
      {"Lisp", apply_lisp_preset},
      {"Nroff", apply_nroff_preset},
      {"Scribe", apply_scribe_preset},
      {"TeXinfo", apply_texinfo_preset},
      {"not nested, paragraphs, pages",
       [](Settings& s) {
         s.nested = false;
         s.paragraph_reset = true;
         s.no_page_reset = false;
       }},
      {"ignore brackets", [](Settings& s) { apply_ignore(s, "[]<>"); }},
      {"TeX with quote check",
       [](Settings& s) {
         apply_tex_preset(s);
         s.no_quote_check = false;
       }},
      {"Lisp with quote check",
       [](Settings& s) {
         apply_lisp_preset(s);
         s.no_quote_check = false;
       }},
      {"byte columns", [](Settings& s) { s.byte_columns = true; }},
      {"TeX, byte columns, JSON",
       [](Settings& s) {
         apply_tex_preset(s);
         s.byte_columns = true;
         s.json = true;
       }},
      {"BibTeX, byte columns",
       [](Settings& s) {
         apply_bibtex_preset(s);
         s.byte_columns = true;
       }},
      {"Lisp, byte columns, paragraphs",
       [](Settings& s) {
         apply_lisp_preset(s);
         s.byte_columns = true;
         s.paragraph_reset = true;
       }},
      {"BibTeX, JSON",
       [](Settings& s) {
         apply_bibtex_preset(s);
         s.json = true;
       }},
      {"syntax", [](Settings& s) { s.syntax = true; }},
      {"TeX, syntax",
       [](Settings& s) {
         apply_tex_preset(s);
         s.syntax = true;
       }},
      {"BibTeX, syntax, strict",
       [](Settings& s) {
         apply_bibtex_preset(s);
         s.syntax = s.strict = true;
       }},
      {"Lisp, syntax",
       [](Settings& s) {
         apply_lisp_preset(s);
         s.syntax = true;
       }},
      {"Nroff, syntax",
       [](Settings& s) {
         apply_nroff_preset(s);
         s.syntax = true;
       }},
      {"Scribe, syntax",
       [](Settings& s) {
         apply_scribe_preset(s);
         s.syntax = true;
       }},
      {"TeXinfo, syntax, byte columns",
       [](Settings& s) {
         apply_texinfo_preset(s);
         s.syntax = s.byte_columns = true;
       }},
      {"syntax, not nested, paragraphs, JSON",
       [](Settings& s) {
         s.syntax = s.json = s.paragraph_reset = true;
         s.nested = false;
       }},
  };
  return table;
}

// The lane delivers plain bytes, tabs, line feeds and brackets in place;
// whatever it does must be what the character-at-a-time reading does.
TEST(FastLane, SameOutputAsPlainReading) {
  const std::vector<std::string> inputs = {
      "a{(b}\n",
      "x\t(\t\t[\n\t ]y)\n  \n\n{",
      "\\{\\\\{\\\\\\{ \\*(x) \\\n(",
      "@(a@@(b)@{c}\n@x{y,\n  t = \"(\"}\n",
      "line\r\n(\r\r)\n\f[\f]",
      std::string(1030, '(') + "\n" + std::string(1030, ')'),
      "\n" + std::string(2047, ' ') + "x(\n" + std::string(2049, '\t') + "y)\n",
      // Which line feed of a run of empty lines has its blank-line detector
      // run shows where a line of 2048 blanks or more follows.
      "a(\n\n" + std::string(2100, ' ') + "x)\n\n\n" + std::string(2100, ' ') + "y\n",
      "a(\n  \n" + std::string(2100, ' ') + "x)\n\n \n\n" + std::string(2100, ' ') + "y\n",
      "[\n\n\n\n]\n\n\n(\n\n)\n",
      // Tabs that begin a line, also across a word, after a carriage
      // return and after an empty line.
      std::string(63, 'x') + "\n\t(y\n\t\t)\r\n\t(\t)\n\n\t'a\n\n\t$b\n\n\t$",
      "$x'$ `a' ``b'' don't {\\it x}'s '99\n\n$$y\n\n$$",
      std::string("\0\xff(\x80)\n", 6),
      // Doubled backslashes escape nothing, in runs, before line ends,
      // empty lines in math, dollars, at signs and string references.
      R"($x\\)"
      "\n\n$"
      R"(y\$z$\\\$\\\\{)"
      "\n"
      R"(\\\\\\\\)"
      "\n\n("
      R"(\)"
      "\n\f)",
      R"(\@x @\(y) \\@{z} \*(a) \\*(b) \"c" \\"d")"
      "\n",
      // Escapes inside pairs: one whose escaped byte lies in the next word,
      // and Nroff's string references, where the lane stops.
      std::string(61, 'x') + "(a\\(b)(c\\*d)(\\*(e))\n",
      // Double quotes left open where the lane stops (a dollar, a form
      // feed, an empty line), after tabs and line feeds, across a word,
      // and next to escaped ones.
      std::string(60, 'x') +
          "\t\"a\tb\n\t \"\tc\"d\" $x$ \"\f\"\\\"e\" \\\\\"f\n\"\t\t\"\"$\n\n\"\t(\n",
      "x\t\"a\n\tb\nc\n" + std::string(70, 'y') + "\n$\f\n",
      // More double quotes than a buffer has words, left open.
      "a" + std::string(9001, '"') + " $x\f\n" + std::string(3001, '"') + "\n\n",
      // Runs of tabs that begin a line, across a word, before an empty line
      // and before what the lane stops at.
      std::string(61, 'x') +
          "\n\t\t\t(\n\t\t\n\t\t\t)\t\t\n\n\t\t\t'a\n\t\t\t\"b\n\t\t$\n\t\f\t\t\t\\x",
      // At signs after tabs that begin a line, in the buffer and across
      // reads, and after a tab that follows other characters.
      "(\n\t@a{\n\t\t@b{(\n \t@c{\n\tx\t@d{\n" + std::string(70, '\t') + "@e{\"(\"}\n\t\\@f\n",
      // Formulas left open where a BibTeX entry or string ends, which lists
      // them: at at signs and closing double quotes the lane would take.
      "@a{k, t={$a}}\n@b{k, t={$x$}}\n@c{k, t=\"$y\" # \"z\"}\n@d{k, t=\"$$w\"}\n@e{k}\n",
  };
  for (const auto& [name, configure] : setting_table()) {
    for (const std::string& input : inputs) {
      for (size_t read_size : {size_t{1}, size_t{7}, size_t{64}, Reader::kBufferSize}) {
        const Outcome plain = check(input, configure, {false, Kernel::kScalar}, read_size);
        for (Kernel kernel : {Kernel::kScalar, Kernel::kSsse3, Kernel::kAvx2}) {
          if (!kernel_supported(kernel)) continue;
          EXPECT_EQ(check(input, configure, {true, kernel}, read_size), plain)
              << name << " read size " << read_size << " input [" << input << "]";
        }
      }
    }
  }
}

// Random inputs over alphabet, each checked with random settings and read
// size both ways. With filled, each starts with about that many openers, so
// that the stacks are nearly full and the lane changes its level of pair
// passing at almost every push and pop.
void expect_random_inputs_match(uint32_t seed, const std::string& alphabet, int rounds,
                                size_t longest, size_t filled = 0) {
  std::mt19937 random(seed);
  for (int round = 0; round < rounds; ++round) {
    std::string input(random() % longest, ' ');
    for (char& c : input) c = alphabet[random() % alphabet.size()];
    if (filled != 0) input.insert(0, filled - 16 + random() % 24, "(`"[random() % 2]);
    const auto& [name, configure] = setting_table()[random() % setting_table().size()];
    const size_t read_size = random() % 4 == 0 ? Reader::kBufferSize : 1 + random() % 80;
    const Outcome plain = check(input, configure, {false, Kernel::kScalar}, read_size);
    ASSERT_EQ(check(input, configure, {true, best_kernel()}, read_size), plain)
        << name << " round " << round << " read size " << read_size << " input [" << input << "]";
  }
}

// Random inputs made of the tokens, checked as by expect_random_inputs_match:
// the words that the syntax of the languages reads meet each other often.
// With only, every input is checked with the settings of that name.
void expect_random_tokens_match(uint32_t seed, const std::vector<std::string>& tokens, int rounds,
                                size_t most_tokens, std::string_view only = {}) {
  std::mt19937 random(seed);
  std::vector<size_t> settings;
  for (size_t k = 0; k < setting_table().size(); ++k) {
    if (only.empty() || setting_table()[k].first == only) settings.push_back(k);
  }
  ASSERT_FALSE(settings.empty()) << only;
  for (int round = 0; round < rounds; ++round) {
    std::string input;
    for (size_t count = random() % most_tokens; count > 0; --count) {
      input += tokens[random() % tokens.size()];
    }
    const auto& [name, configure] = setting_table()[settings[random() % settings.size()]];
    const size_t read_size = random() % 4 == 0 ? Reader::kBufferSize : 1 + random() % 80;
    const Outcome plain = check(input, configure, {false, Kernel::kScalar}, read_size);
    ASSERT_EQ(check(input, configure, {true, best_kernel()}, read_size), plain)
        << name << " round " << round << " read size " << read_size << " input [" << input << "]";
  }
}

// The words of suppression comments, list labels and possessives, among
// brackets, quotes and the comment signs of the languages.
TEST(FastLane, RandomSyntaxTokensMatchPlainReading) {
  expect_random_tokens_match(77,
                             {"% ",
                              "; ",
                              "\\\"",
                              "@c ",
                              "pairscan: ignore",
                              "pairscan: off",
                              "pairscan: on",
                              "pairscan:",
                              "\n",
                              "\n\n",
                              "\n1) ",
                              "\n  a) ",
                              "\tiv) ",
                              "2)",
                              "students' ",
                              "'",
                              "`",
                              "``",
                              "''",
                              "(",
                              ")",
                              "[",
                              "]",
                              "{",
                              "}",
                              "<",
                              ">",
                              "\"",
                              "$",
                              "\\",
                              "x",
                              " ",
                              "\t",
                              "\r\n"},
                             3000, 120);
}

// Control lines, with the requests that have work and those that have
// none, comments after a backslash, font changes and the escapes around
// them, where the lane takes them in stride and where it stops.
TEST(FastLane, RandomNroffTokensMatchPlainReading) {
  expect_random_tokens_match(1971,
                             {"\n.",
                              "\n'",
                              "\n. ",
                              ".",
                              "B ",
                              "el ",
                              "el",
                              "\r",
                              "ie ",
                              "ig",
                              "ig x",
                              "..",
                              "de ",
                              "ds ",
                              "nr ",
                              "am1",
                              "TP",
                              "\\\"",
                              "\\#",
                              "\\",
                              "\\fI",
                              "\\fB",
                              "\\fR",
                              "\\fB(",
                              "\\fI`",
                              "\"\\fI",
                              "\\f(CW",
                              "\\f[B]",
                              "\\(em",
                              "\\[bu]",
                              "\\*(lq",
                              "\\(oq",
                              "\\(cq",
                              "\\[oq]",
                              "\\(aq",
                              "\\(rs",
                              "\\[",
                              "\\*[x y]",
                              "\\w'",
                              "\\s+2",
                              "\\n(.g",
                              "\\e",
                              "\\e(",
                              "\\e{",
                              "\\ee]",
                              "\\*(Aq",
                              "\"",
                              "pairscan: ignore",
                              "pairscan: off",
                              "pairscan: on",
                              "(",
                              ")",
                              "[",
                              "]",
                              "{",
                              "}",
                              "`",
                              "'",
                              "''",
                              "``",
                              "'s",
                              "x",
                              " ",
                              "\t",
                              "\n",
                              "\r\n"},
                             3000, 80, "Nroff, syntax");
}

// Comments, verbatim text that holds a comment sign, environments with
// work and without, and control words that begin like those with work.
TEST(FastLane, RandomTexTokensMatchPlainReading) {
  expect_random_tokens_match(1978,
                             {"%",
                              "% x",
                              "\\verb|%|",
                              "\\verb",
                              "|",
                              "\\%",
                              "\\\\",
                              "\\",
                              "\\begin{verbatim}",
                              "\\end{verbatim}",
                              "\\begin{itemize}",
                              "\\end{itemize}",
                              "\\begin{equation}",
                              "\\end{equation}",
                              "\\begin{math}",
                              "\\end{math}",
                              "\\begin {align*}",
                              "\\end{align*}",
                              "\\begin{comment}",
                              "\\end{comment}",
                              "\\begin",
                              "\\end",
                              "\\begin{x",
                              "\\emph",
                              "\\label{a}",
                              "\\url{a%b}",
                              "$",
                              "\\[",
                              "\\]",
                              "\\(",
                              "\\)",
                              "{",
                              "}",
                              "(",
                              ")",
                              "'",
                              "`",
                              "\"",
                              "pairscan: ignore",
                              "x",
                              " ",
                              "\t",
                              "\n",
                              "\n\n",
                              "\r\n"},
                             3000, 80, "TeX, syntax");
}

// Strings with escapes, character literals that hold a double quote or a
// backslash, comments and block comments.
TEST(FastLane, RandomLispTokensMatchPlainReading) {
  expect_random_tokens_match(1958,
                             {"\"",    "\\\"",  "\\\\", "\\",   "\\x",  "?\\\"", "?\"",
                              "#\\\"", "#\\\\", ";",    "; \"", "#|",   "|#",    "(",
                              ")",     "[",     "]",    "'",    "`",    "#'",    "pairscan: ignore",
                              "x",     " ",     "\t",   "\n",   "\r\n", "\r"},
                             3000, 80, "Lisp, syntax");
  // Strings that hold brackets and strings that hold none, next to each
  // other across words, inside and outside pairs.
  expect_random_tokens_match(
      1959,
      {"\"a(\"", "\")\"", "\"x\"", "\"[\"", "\" \"", "?\"", "(", ")", "[", "]", " ", "\n", "xyz"},
      2000, 300, "Lisp, syntax");
}

// Prose's angle brackets among the other delimiters.
TEST(FastLane, RandomProseTokensMatchPlainReading) {
  expect_random_tokens_match(
      1957, {"<", ">", "<a", "</", "<!", "<?", "<1", "->", "\n>",  "(",    ")", "[",
             "]", "'", "`",  "\"", "x",  " ",  "\t", "\n", "\n\n", "\r\n", "\r"},
      3000, 80, "syntax");
}

// Escaped bytes, commands with work and without, and comments of Texinfo.
TEST(FastLane, RandomTexinfoTokensMatchPlainReading) {
  expect_random_tokens_match(1986, {"@{",       "@}",       "@@",
                                    "@-",       "@.",       "@",
                                    "@c ",      "@comment", "@end example",
                                    "@example", "@code{",   "@verb{|",
                                    "|}",       "@ignore",  "@end ignore",
                                    "{",        "}",        "(",
                                    ")",        "'",        "`",
                                    "x",        " ",        "\t",
                                    "\n",       "\n\n",     "\r\n"},
                             3000, 80, "TeXinfo, syntax, byte columns");
}

// Every byte that has a rule, the bytes the rules look at around one
// (letters, digits, white space, the bytes before a backquote or after an
// apostrophe, the escapes), and every byte from 128 up; the first two
// weigh more, so that the rules meet each other often.
std::string rule_alphabet() {
  std::string rules;
  for (const RuleRow& row : rule_rows()) rules += static_cast<char>(row.byte);
  rules += "aZq09 \t\n\v\f\r?!}st*@\\";
  std::string alphabet;
  for (int copy = 0; copy < 6; ++copy) alphabet += rules;
  for (int b = 128; b < 256; ++b) alphabet += static_cast<char>(b);
  return alphabet;
}

TEST(FastLane, RandomInputsOverTheRuleAlphabetMatchPlainReading) {
  expect_random_inputs_match(19, rule_alphabet(), 800, 400);
  expect_random_inputs_match(20, rule_alphabet(), 100, 3000, 1020);
}

TEST(FastLane, RandomInputsMatchPlainReading) {
  expect_random_inputs_match(2026, "(){}[]<>\n\n\n\t    \\\\@$'`\"\r\fabcs*9", 400, 300);
}

// Escapes, doubled escapes and what follows them, densely.
TEST(FastLane, RandomEscapesMatchPlainReading) {
  expect_random_inputs_match(1999, "\\\\\\$$\n\n \t({})@*'\"x", 600, 200);
}

// BibTeX entries and strings around formulas.
TEST(FastLane, RandomEntriesMatchPlainReading) {
  expect_random_inputs_match(1983, "@@\n\n\t{}\"\"$$ x,", 600, 200);
}

// Pairs of every height, and forms that cannot be passed over, under
// nearly full stacks.
TEST(FastLane, NearlyFullStacksMatchPlainReading) {
  expect_random_inputs_match(1023, "((((()))))[[]]{{}}  \n\tx'`\"", 300, 3000, 1020);
}

}  // namespace
}  // namespace pairscan
