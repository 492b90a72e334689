/*
 * Feeds short Lisp inputs to a Checker held in memory and compares the full text it reports with
 * the text expected. Each table of cases goes through expect_cases, which calls check for a range
 * of read sizes, with and without the fast lane's hooks, so a case passes only if neither changes
 * the report. A settings function chosen by the test configures every new checker before it reads,
 * and no checker is used for a second input. The last test has no expected text: it makes random
 * inputs and asks only that both ways agree.
 */
#include "lisp_syntax.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "checker.hpp"
#include "driver.hpp"
#include "fast/lane.hpp"
#include "options.hpp"

namespace pairscan {
namespace {

struct Outcome {
  // A report line gives name, line, column and offset, then ".-N" where the place lies N
  // characters before the point reached when the line was written. In "t:2:12:24:.-8" the place is
  // offset 24 and the string's closing quote is at 32. A line feed counts as column 0 of the line
  // it begins, so an input that ends in one ends at column 0.
  std::string report;
  // The tables of cases compare report alone; this count matters where two outcomes are compared
  // whole, as in the random test.
  int64_t errors;
  bool operator==(const Outcome&) const = default;
};

void lisp_syntax_settings(Settings& s) {
  apply_lisp_preset(s);
  // Set after the preset, so these two values hold whatever the preset assigns.
  s.syntax = true;
  s.strict = true;
}

// Checks input one character at a time, or through the fast lane, with
// the source giving at most read_size bytes at once.
Outcome check(const std::string& input, void (*configure)(Settings&), bool fast, size_t read_size) {
  std::string report, messages;
  OutputStream out(&report), err(&messages);
  // Declared before the checker, so it is destroyed after it: the checker may hold hooks that lead
  // into the wing. The wing is built for the plain way too, where empty Hooks leave it out of the
  // reading.
  const auto wing = std::make_unique<FastWing>();
  auto checker = std::make_unique<Checker>(out, err, fast ? wing->hooks() : Hooks{});
  // Settings and read size have to be in place before check_buffer, which does all of the reading.
  configure(checker->settings);
  checker->reader.set_read_size(read_size);
  // "t" is the input's name and so begins each expected report line. The size is passed along, so
  // the text needs no terminator.
  check_buffer(*checker, "t", reinterpret_cast<const uint8_t*>(input.data()), input.size());
  // The report string is copied into the result on the next line, so text that out still holds has
  // to reach it first.
  out.flush();
  return {report, checker->error_count};
}

struct Case {
  // Shown only when a comparison fails, to tell which row of the table it was.
  const char* name;
  std::string input;
  // The whole output, line feeds included; an empty string means that nothing at all may be
  // reported.
  std::string report;
};

// Every case reads the same both ways, however the input is cut into
// reads.
void expect_cases(const std::vector<Case>& cases, void (*configure)(Settings&)) {
  for (const Case& c : cases) {
    // A size of 1 parts every pair that has to be seen together, such as "#|", "|#" or a backslash
    // and its character; 2 and 7 move the cuts to other places. At 64 the case with 81 blanks is
    // still cut inside its run of blanks. State that a read leaves unfinished must therefore carry
    // over to the next.
    for (size_t read_size : {size_t{1}, size_t{2}, size_t{7}, size_t{64}, Reader::kBufferSize}) {
      for (bool fast : {false, true}) {
        const Outcome outcome = check(c.input, configure, fast, read_size);
        // EXPECT rather than ASSERT lets the other sizes and cases run after a mismatch, which
        // shows whether a failure belongs to one lane or one size.
        EXPECT_EQ(outcome.report, c.report)
            << c.name << (fast ? ", fast" : ", plain") << ", read size " << read_size;
      }
    }
  }
}

// What -syntax skips in Lisp: none of these is a mistake.
TEST(LispSyntax, CommentsStringsAndCharactersHoldNoDelimiters) {
  // Most rows hide an unbalanced delimiter, so counting it by mistake yields a report. In the raw
  // literals the outermost parentheses belong to C++: R"((a "(" b))" is the input (a "(" b). Rows
  // also check where a character ends: "?\s-(" takes the parenthesis, while "?\s " is complete
  // before the blank, and in "null?" the question mark begins no token.
  expect_cases(
      {
          {"line comment", "(a ; (\nb)", ""},
          {"comment lines in a row", "(a\n  ;; (\n  ;; ]\n\t; [\n  b)", ""},
          {"comment at the end of the input", "(a) ; (", ""},
          {"comment lines after many blanks", "(a\n" + std::string(81, ' ') + "; (\n;)\n)", ""},
          {"string", R"((a "(" b))", ""},
          {"string across lines", "(a \"x\n(y\n\" b)", ""},
          {"escaped quote and backslash", R"((a "\"(" "\\" b))", ""},
          {"line end escaped in a string", "(a \"x\\\n(\" b)", ""},
          {"docstring with quotes", "(defun f ()\n  \"Use `foo' and (bar.\"\n  (g))", ""},
          {"semicolon in a string", R"((a "; (" b))", ""},
          {"double quote in a comment", "(a ; \"(\n b)", ""},
          {"character literals", R"((list ?( ?) ?[ ?] ?\" ?; ?' ?` ?\( ?\) ?\\))", ""},
          {"characters with modifiers", R"((list ?\C-( ?\^) ?\M-\C-[ ?\s-( ?\H-\A-\S-]))", ""},
          {"space and control names", R"((list ?\s ?\C ?\^?))", ""},
          {"character after a dot", R"('((?{ .?}) (?\[ . ?\])))", ""},
          {"character after brackets and quotes", "[?(]\n(?) '?( `?) ,?[)", ""},
          {"block comment", "(a #| ( ] |# b)", ""},
          {"nested block comments", "(a #|( #| ) |# ] |# b)", ""},
          {"block comment across lines", "(a #|\n(\n|# b)", ""},
          {"sharp sign alone", "(a #'b #x1F #s(c) #[d])", ""},
          {"quote operators", "(a 'b `(c ,d ,@e) #'f '(g) 'h')", ""},
          {"Common Lisp characters", R"((a #\( #\) #\\ #\Space #\; #\"))", ""},
          {"question marks in symbols", "(null? x) (foo? (bar)) (a?b)", ""},
          {"backslashes in symbols", R"((a\(b c\)))", ""},
      },
      lisp_syntax_settings);
}

// The text of a string that spans lines is prose: its closers pair with
// its openers, but for those that prose writes on their own.
TEST(LispSyntax, TextOfStringsAcrossLinesPairs) {
  // An opener that the text leaves open is accepted, unlike a stray closer. "(x]" and "y)" pass
  // only because each string stays on one line. In the regexp row the group exempts the whole
  // string, including its "]" and the closer on the second line.
  expect_cases(
      {
          {"parentheses and quotes", "(f \"Doc (see `g').\n[More] (text).\")", ""},
          {"opener left open", "(f \"Doc (see\nthe rest.\")", ""},
          {"list labels", "(f \"Doc:\n1) one\n2) two, or a) and b)\")", ""},
          {"list started in running text", "(f \"Doc.\nIt reports 1) this and 2) that.\")", ""},
          {"emoticon", "(f \"Doc.\nFun :-) and ;)\")", ""},
          {"closer alone", "(f \"Doc.\nThe closer ] and ( a . b ) are text.\")", ""},
          {"half-open ranges", "(f \"Doc.\nIn [FROM, TO) or [0,N) or [1 .. 4).\")", ""},
          {"quoted characters", "(f \"Doc.\nType `(' or '[' or \\\"]\\\".\")", ""},
          {"quoted code", "(f \"Doc.\n  (insert \\\"(\\\" x)\")", ""},
          {"character literals", "(f \"Doc.\nAs ?( or ?\\\\] in code.\")", ""},
          {"closer on the first line", "(insert \")\n(x\")", ""},
          {"regexp", "(f \"\\\\(a\\\\|b]\n)\")", ""},
          {"one line only", "(f \"(x]\" \"y)\")", ""},
          {"escaped brackets pair", "(f \"Doc.\n\\\\(x) \\\\[cmd] \\(y)\")", ""},
      },
      lisp_syntax_settings);
  // These are near misses of the exceptions above. "1) this and 2) that" is a list, but "as 2)
  // says" has no 1) before it, so its closer is reported. "first of two" holds two closers that do
  // not fit, yet one line is expected for the string.
  expect_cases(
      {
          {"closer of the other kind", "(defun f ()\n  \"Doc (foo].\nMore.\"\n  x)\n",
           "t:2:12:24:.-8:in a string: `]' closes `(' at 2:8:20:.-12\n"},
          {"closer with nothing open", "(defun f ()\n  \"Doc.\nfoo) bar.\"\n  x)\n",
           "t:3:4:24:.-6:in a string: `)' closes nothing\n"},
          {"first of two", "(a \"Doc.\n(b]\n)\")\n",
           "t:2:3:12:.-3:in a string: `]' closes `(' at 2:1:10:.-5\n"},
          {"a running label that goes on from none", "(f \"Doc.\nas 2) says\")",
           "t:2:5:14:.-6:in a string: `)' closes nothing\n"},
      },
      lisp_syntax_settings);
  // Brackets that are no delimiters are text in a string too.
  expect_cases({{"parentheses ignored", "[f \"Doc.\nfoo) bar (x.\"]", ""}}, [](Settings& s) {
    lisp_syntax_settings(s);
    // Applied after the settings, so parentheses stop being delimiters while the rest of the Lisp
    // syntax stays on. Otherwise "foo)" on the string's second line would be reported as closing
    // nothing. The outer brackets are square so that the code around the string still pairs.
    apply_ignore(s, "(");
  });
}

// What -syntax still finds in Lisp, next to what it skips.
TEST(LispSyntax, MistakesAroundCommentsAndStringsAreFound) {
  // Skipping must end at the right character. In "#| a #| b |# (" the only "|#" ends the inner
  // comment, so the outer one stays open and the last parenthesis is not counted. In "(a ?\C-)"
  // the closer is the character itself, so the opener is left unmatched. The "pairscan: ignore"
  // row shows that a skipped comment still silences its line, as the extra closer there goes
  // unreported. A stray closer in code gives two lines, both expected.
  expect_cases(
      {
          {"mistake on a line with a comment", "(a (b c] ; (fine)\n)",
           "t:1:8:8:delimiter stack underflow: expected `[' on stack\n"
           "t:1:8:8:delimiter mismatch: saw `(' at 1:4:4:.-4: expected `['\n"
           "t:1:1:1:.-18:unmatched delimiter (\n"},
          {"mistake after a docstring", "(defun f ()\n  \"Doc (x.\"\n  (g x]))",
           "t:3:7:31:delimiter stack underflow: expected `[' on stack\n"
           "t:3:7:31:delimiter mismatch: saw `(' at 3:3:27:.-4: expected `['\n"
           "t:3:9:33:delimiter stack underflow: expected `(' on stack\n"},
          {"closer after a string", "(a \"b\"))",
           "t:1:8:8:delimiter stack underflow: expected `(' on stack\n"
           "t:1:8:8:delimiter stack underflow: expected `(' on stack\n"},
          {"opener after a block comment", "#| x |# (",
           "t:1:9:9:1 unclosed delimiter at end of file\n"
           "t:1:9:9:unmatched delimiter (\n"},
          {"suppressed line", "(a b)) ; pairscan: ignore\n(c]",
           "t:2:3:29:delimiter stack underflow: expected `[' on stack\n"
           "t:2:3:29:delimiter mismatch: saw `(' at 2:1:27:.-2: expected `['\n"
           "t:2:1:27:.-2:unmatched delimiter (\n"},
          {"string left open", "(a \"b c)\n",
           "t:1:4:4:.-5:unclosed string \"\n"
           "t:2:0:9:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-8:unmatched delimiter (\n"},
          {"string left open after a backslash", "\"a\\", "t:1:1:1:.-2:unclosed string \"\n"},
          {"block comment left open", "#| a #| b |# (\n", "t:1:1:1:.-14:unclosed comment #|\n"},
          {"question mark inside a symbol", "(a?(b)",
           "t:1:6:6:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-5:unmatched delimiter (\n"},
          {"backslash character", R"((a ?\\) b))",
           "t:1:10:10:delimiter stack underflow: expected `(' on stack\n"
           "t:1:10:10:delimiter stack underflow: expected `(' on stack\n"},
          {"backslash character with a modifier", R"((a ?\C-\\) b))",
           "t:1:13:13:delimiter stack underflow: expected `(' on stack\n"
           "t:1:13:13:delimiter stack underflow: expected `(' on stack\n"},
          {"question mark at the end", "(a ?",
           "t:1:4:4:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-3:unmatched delimiter (\n"},
          {"question mark before a line end", "(a ?\n)", ""},
          {"modifier at the end", R"((a ?\C-)",
           "t:1:7:7:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-6:unmatched delimiter (\n"},
          {"no list labels in Lisp", "(a)\n  t)",
           "t:2:4:8:delimiter stack underflow: expected `(' on stack\n"
           "t:2:4:8:delimiter stack underflow: expected `(' on stack\n"
           "t:1:1:1:.-7:indentation: `(' at 1:1:1:.-7: should not close on this line\n"},
          {"no emoticons in Lisp", "(a) :)",
           "t:1:6:6:delimiter stack underflow: expected `(' on stack\n"
           "t:1:6:6:delimiter stack underflow: expected `(' on stack\n"},
          {"sharp sign and bar apart", "(a # | b",
           "t:1:8:8:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-7:unmatched delimiter (\n"},
      },
      lisp_syntax_settings);
}

void lisp_syntax_paragraphs(Settings& s) {
  lisp_syntax_settings(s);
  // An empty line now ends a unit: openers still open are reported there, and the next paragraph
  // starts with none.
  s.paragraph_reset = true;
}

// A comment line is no empty line, and a backslash that ends a comment
// escapes nothing, not even its line feed.
TEST(LispSyntax, CommentsAndEmptyLines) {
  // In the last row the third line holds only a tab and counts as empty. Its line feed, offset 14
  // at 4:0, ends the paragraph with the first opener unmatched, and the closer at offset 15 then
  // finds nothing open. The first row has only comment lines between its parentheses, so the pair
  // survives.
  expect_cases(
      {
          {"comment lines are not empty", "(a\n;\n  ;\n)", ""},
          {"empty line after a comment", "(a ; x\n\n)",
           "t:3:0:8:1 unclosed delimiter at end of paragraph\n"
           "t:1:1:1:.-7:unmatched delimiter (\n"
           "t:3:1:9:delimiter stack underflow: expected `(' on stack\n"
           "t:3:1:9:delimiter stack underflow: expected `(' on stack\n"},
          {"empty line after a comment ending in a backslash", "(a ; x \\\n\n)",
           "t:3:0:10:1 unclosed delimiter at end of paragraph\n"
           "t:1:1:1:.-9:unmatched delimiter (\n"
           "t:3:1:11:delimiter stack underflow: expected `(' on stack\n"
           "t:3:1:11:delimiter stack underflow: expected `(' on stack\n"},
          {"empty line after comment lines", "(a ; x\n ; y\n\t\n)",
           "t:4:0:14:1 unclosed delimiter at end of paragraph\n"
           "t:1:1:1:.-13:unmatched delimiter (\n"
           "t:4:1:15:delimiter stack underflow: expected `(' on stack\n"
           "t:4:1:15:delimiter stack underflow: expected `(' on stack\n"},
      },
      lisp_syntax_paragraphs);
}

// Where a unit has a problem, the indentation of its code tells on which
// line a form should have closed, or should not have: only then, and
// never counted.
TEST(LispSyntax, IndentationShowsWhereAFormShouldClose) {
  expect_cases(
      {
          {"line left of an open opener", "(defun f (x\n  (g x))\n",
           "t:3:0:21:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-20:unmatched delimiter (\n"
           "t:1:1:1:.-20:indentation: `(' at 1:10:10:.-11: should close on this line\n"},
          {"opener in column 0 inside a form", "(defun f ()\n  (g x)\n(defun h ()\n  (k))\n",
           "t:5:0:39:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-38:unmatched delimiter (\n"
           "t:2:3:15:.-24:indentation: `(' at 1:1:1:.-38: should close on this line\n"},
          {"a closer too many", "(defun f ()\n  (g x))\n  (h))\n",
           "t:3:6:27:delimiter stack underflow: expected `(' on stack\n"
           "t:3:6:27:delimiter stack underflow: expected `(' on stack\n"
           "t:2:3:15:.-13:indentation: `(' at 1:1:1:.-27: should not close on this line\n"},
          {"odd indentation of a correct form", "(progn\n(a)\n)\n", ""},
          {"a problem the indentation does not show", "(a]\n(b)\n",
           "t:1:3:3:delimiter stack underflow: expected `[' on stack\n"
           "t:1:3:3:delimiter mismatch: saw `(' at 1:1:1:.-2: expected `['\n"
           "t:1:1:1:.-7:unmatched delimiter (\n"},
          {"tabs move to the next multiple of 8", "(defun f ()\n\t(g (h x\n\t y))\n",
           "t:4:0:27:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-26:unmatched delimiter (\n"
           "t:2:1:14:.-13:indentation: `(' at 2:4:17:.-10: should close on this line\n"},
          {"closer left of its opener", "(f\n  (g\n )\n  (h x)\n",
           "t:5:0:19:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-18:unmatched delimiter (\n"
           "t:2:3:6:.-13:indentation: `(' at 2:3:6:.-13: should close on this line\n"},
          {"on a page after a form feed", "(a)\n\f\n(d\n  (e f\n  g)\n",
           "t:6:0:21:1 unclosed delimiter at end of file\n"
           "t:3:1:7:.-14:unmatched delimiter (\n"
           "t:4:3:12:.-9:indentation: `(' at 4:3:12:.-9: should close on this line\n"},
          {"lines that begin in a string", "(a\n  \"b\n(c\"\n  (d)\n",
           "t:5:0:18:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-17:unmatched delimiter (\n"},
          {"lines that begin in a block comment", "(a #| (\n|# (b)\n c)\n  d)\n",
           "t:4:4:23:delimiter stack underflow: expected `(' on stack\n"
           "t:4:4:23:delimiter stack underflow: expected `(' on stack\n"
           "t:3:2:17:.-7:indentation: `(' at 1:1:1:.-23: should not close on this line\n"},
          {"docstring in column 0", "(defvar v nil\n\"Doc.\")\n(a\n",
           "t:4:0:25:1 unclosed delimiter at end of file\n"
           "t:3:1:23:.-2:unmatched delimiter (\n"},
          {"carriage returns before line feeds", "(defun f (x\r\n  (g x))\r\n",
           "t:3:0:21:1 unclosed delimiter at end of file\n"
           "t:1:1:1:.-20:unmatched delimiter (\n"
           "t:1:1:1:.-20:indentation: `(' at 1:10:10:.-11: should close on this line\n"},
      },
      lisp_syntax_settings);
  // Each unit is read again on its own.
  expect_cases({{"two paragraphs", "(a\n  (b c\n  d)\n\n(e\n  (f g\n  h)\n",
                 "t:5:0:16:1 unclosed delimiter at end of paragraph\n"
                 "t:1:1:1:.-15:unmatched delimiter (\n"
                 "t:2:3:6:.-10:indentation: `(' at 2:3:6:.-10: should close on this line\n"
                 "t:8:0:31:1 unclosed delimiter at end of file\n"
                 "t:5:1:17:.-14:unmatched delimiter (\n"
                 "t:6:3:22:.-9:indentation: `(' at 6:3:22:.-9: should close on this line\n"}},
               lisp_syntax_paragraphs);
}

// Without -syntax Lisp reads as it always has.
TEST(LispSyntax, NothingChangesWithoutSyntax) {
  // The preset alone is the settings function here, so the parenthesis after the semicolon and the
  // bracket in the quotes both count. The "]" meets the opener at 1:6 without removing it, the
  // last closer then takes that opener, and the one at 1:1 is left over.
  expect_cases({{"comment and string", "(a ; (\n\"]\")",
                 "t:2:2:9:delimiter stack underflow: expected `[' on stack\n"
                 "t:2:2:9:delimiter mismatch: saw `(' at 1:6:6:.-3: expected `['\n"
                 "t:1:1:1:.-10:unmatched delimiter (\n"}},
               apply_lisp_preset);
}

// The fast lane hands every byte of the Lisp syntax over to the scan
// loop: random inputs read the same both ways.
TEST(LispSyntax, RandomInputsReadAlikeBothWays) {
  // Repeats set the odds: a round opener is four times as likely as a square one, which gives
  // deeper nesting. C, M, s, "-" and "^" let character escapes with modifiers arise by chance, and
  // the carriage return next to line feeds gives folded line ends.
  const std::string alphabet = "(((())))[]{}\"\"\";;;##||??\\\\\\'`,@ \t\n\n\r\fCM-^sab";
  void (*const settings[])(Settings&) = {lisp_syntax_settings, lisp_syntax_paragraphs};
  // A fixed seed and plain remainders give the same inputs on every run and with every standard
  // library, which the library's distributions would not promise. One more call to random anywhere
  // in the loop changes all inputs after it.
  std::mt19937 random(1958);
  for (int round = 0; round < 1500; ++round) {
    // Lengths run from 0 to 299, so the empty input can occur.
    std::string input(random() % 300, ' ');
    for (char& c : input) c = alphabet[random() % alphabet.size()];
    // About one round in four reads with the full buffer; the others take 1 to 80 bytes at a time,
    // which cuts longer inputs at varying places.
    const size_t read_size = random() % 4 == 0 ? Reader::kBufferSize : 1 + random() % 80;
    void (*const configure)(Settings&) = settings[random() % 2];
    // Compares report and error count together. It shows that the lanes agree, not that the report
    // is right, which the tables above cover. ASSERT stops at the first difference, and the
    // message carries the input, so it can be made into a case of its own.
    ASSERT_EQ(check(input, configure, true, read_size), check(input, configure, false, read_size))
        << "round " << round << " input [" << input << "]";
  }
}

}  // namespace
}  // namespace pairscan
