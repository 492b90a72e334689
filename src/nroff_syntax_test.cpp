/*
 * Runs short manual-page texts through a whole Checker and compares the report and the error count
 * that come out. The tables kSkipped and kFound go through expect_report, which repeats check with
 * and without the fast path's hooks at each read size. Where no report is written down, the tests
 * instead compare the fast run with the plain one, over long names, high bytes and random words.
 * The readers of control lines and of list labels are also called directly on text, without a
 * Checker.
 */
#include "nroff_syntax.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "checker.hpp"
#include "driver.hpp"
#include "fast/lane.hpp"
#include "options.hpp"
#include "syntax_test_support.hpp"

namespace pairscan {
namespace {

// What one run of check gives, compared member by member: two runs agree only if both the text and
// the count are equal. The messages written to the error stream are no part of it.
struct Outcome {
  std::string report;
  // Kept beside the report because it is not the number of report lines: the row "opener before a
  // comment" in kFound expects two lines and a count of 1.
  int64_t error_count;
  bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Outcome. Without it a failed comparison would print the bytes of the object instead of the
// report.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << outcome.error_count << " counted, report [" << outcome.report << "]";
}

// Checks input as a manual page under -strict, with -syntax or without,
// one character at a time or with the fast path, read size bytes at once.
Outcome check(const std::string& input, bool syntax, bool fast, size_t read_size) {
  // The strings are declared before the streams that are given their addresses, so they are
  // destroyed after them. The same order holds below for wing, whose hooks the checker is given.
  std::string report, messages;
  OutputStream out(&report), err(&messages);
  const auto wing = std::make_unique<FastWing>();
  auto checker = std::make_unique<Checker>(out, err, fast ? wing->hooks() : Hooks{});
  // The preset comes first, so that the two settings after it hold whatever values it gives them.
  apply_nroff_preset(checker->settings);
  checker->settings.syntax = syntax;
  checker->settings.strict = true;
  checker->reader.set_read_size(read_size);
  // The name "t" is what begins the lines of the expected reports, as in "t:1:4:4:".
  check_buffer(*checker, "t", reinterpret_cast<const uint8_t*>(input.data()), input.size());
  // The result copies report while out is still alive, so whatever the stream holds back has to be
  // written before that.
  out.flush();
  return {report, checker->error_count};
}

// Small sizes make escapes and names fall across two reads: with 5, the six bytes of "\f[CR]"
// leave the closing bracket to the second read.
constexpr size_t kReadSizes[] = {1, 2, 5, 64, Reader::kBufferSize};

// Expects the report both ways and with every read size.
void expect_report(const std::string& input, const Outcome& expected) {
  // Ten runs for each input, two ways times five read sizes, all held to the same written outcome.
  // This also shows that the two ways agree.
  for (const bool fast : {false, true}) {
    for (const size_t read_size : kReadSizes) {
      EXPECT_EQ(check(input, true, fast, read_size), expected)
          << (fast ? "fast" : "plain") << ", read size " << read_size << ", input [" << input
          << "]";
    }
  }
}

// A row of kSkipped: its text must count errors with the syntax off, and give an empty report and
// a count of 0 with it on.
struct Skipped {
  const char* what;
  // Becomes a std::string by its terminating zero, so a row cannot hold a zero byte.
  const char* text;
};

// Lines of correct manual pages that -strict alone fails.
const Skipped kSkipped[] = {
    {"comment line", ".\\\" an ( open bracket\n"},
    {"comment line of an apostrophe", "'\\\" t (\n"},
    {"comment after text", "text \\\" and ( one\n"},
    {"comment that joins lines", "text \\# a [ comment\n"},
    {"special character", "\\(*( and \\[lB]\\[u0028]\n"},
    {"string", "\\*(lq\\*[name arg (]\\*x\n"},
    {"font", "\\f(CWcode\\f[CR]\n"},
    {"size", "\\s(12a\\s+(10b\\s[+2]c\\s'+2'd\n"},
    {"register", "\\n(.g\\n[.ss]\\n+(xx\\n-[x]\n"},
    {"colour and family", "\\m[blue]\\m[]\\M(re\\F[T]\n"},
    {"delimited arguments", "\\w'(x'\\h'-(1u'\\v'[x'\\X'ps: ('\\D'l (1i'\n"},
    {"nested escapes", "\\h'-\\w'\\*[x (]'u'\n"},
    {"mark and argument", "\\k(xx\\$(12\\g[x(]\n"},
    {"ignored lines", ".ig\n( [\n..\n"},
    {"ignored lines up to a name", ".ig XX\n(\n..\n[\n.  XX\n"},
    {"ignored lines of an apostrophe", "'ig\n(\n..\n"},
    {"macro body", ".de XX\n\\\\n(.g \\\\f(CW\n..\n"},
    {"macro body up to a name", ".de XX YY\n\\\\*(lq\n.YY\n"},
    {"string definition", ".ds #H ((1u-(\\\\\\\\n(.fu%2u))*.13m)\n"},
    {"string named by a quote", ".ds ` \\\\k:\\h'-(\\\\n(.wu'\n"},
    {"register named by a bracket", ".nr )A 10n\n"},
    {"other branch", "(see\n.ie n a)\n.el b)\n"},
    {"straight apostrophes", "'base64' and users' access\n"},
    {"shell backquotes", "`cmd` and `cmd`\n"},
    {"apostrophe's character", "`load\\(aq\n"},
    {"double quote", ".IP \"x\n"},
    {"angle brackets", "2>&1 \\-> <\n"},
    {"quoted bracket", "\\(oq[\\(cq'('`)'``{''\n"},
    {"quoted bracket in a font", "`\\fB]\\fP'\n"},
    {"quoted bracket before the apostrophe's string", "`[\\*(Aq\n"},
    {"quoted word", "\\(oq\\fB*[?/\\fR\\(cq\n"},
    {"quoted pattern", "\"\\fI[]\\-]\\fP\"\n"},
    {"printed backslash", "\\e( \\e[1m \\(rs{ \\ee[ \\e033[\n"},
    {"shown brackets", "\\e(a\\e) \\e] \\e[bu]\n"},
    {"described escapes", "\\e(em\\e*(lq\\en(xx\\ef[CR]\n"},
    {"macro's whole argument", ".B ]\n.BR { ,\n.B [\\&\n"},
    {"emoticon", "none :\\-)\n"},
};

// Calls nroff_request on bare text. "ig5" is plain text because a 5 neither belongs to a name nor
// ends one, and "elx" because its three letters match no request. "B\t(x" is text since a tab does
// not end a name, yet "I \t(x)" gives kBracket: the space ends the name, and the tab is then
// skipped as a blank before the argument.
TEST(NroffSyntax, RequestsOfControlLines) {
  using R = NroffRequest;
  const struct {
    // Begins with the byte right after the control character, which the look-ahead is asked for as
    // k = 1.
    std::string_view after_control;
    // Whether the input ends where the text does. With it "ig" is a complete name and gives
    // kIgnore; without it "TP" gives kNotKnown, as more letters might follow.
    bool ends;
    NroffRequest expected;
  } cases[] = {
      {"B text\n", false, R::kText},
      {"PP\n", false, R::kText},
      {"\\\" comment\n", false, R::kText},
      {"\n", false, R::kText},
      {"TH x", true, R::kText},
      {"  SH\n", false, R::kText},
      {"elx\n", false, R::kText},
      {"ig5\n", false, R::kText},
      {"B\t(x\n", false, R::kText},
      {"B x (\n", false, R::kText},
      {"el text\n", false, R::kElse},
      {"el\\{\\\n", false, R::kElse},
      {"ig\n", false, R::kIgnore},
      {" ig ..\n", false, R::kIgnore},
      {"ig", true, R::kIgnore},
      {"de TP\n", false, R::kMacro},
      {"de1 x\n", false, R::kMacro},
      {"am x\n", false, R::kMacro},
      {"am1 x\n", false, R::kMacro},
      {"ds x y\n", false, R::kString},
      {"ds1 x\n", false, R::kString},
      {"as x\n", false, R::kString},
      {"as1 x\n", false, R::kString},
      {"nr )A 1\n", false, R::kRegister},
      {"B ]\n", false, R::kBracket},
      {"BR  { ,\n", false, R::kBracket},
      {"I \t(x)\n", false, R::kBracket},
      {"", false, R::kNotKnown},
      {"  ", false, R::kNotKnown},
      {"TP", false, R::kNotKnown},
      {"B  ", false, R::kNotKnown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nroff_request(TextLookahead{c.after_control, c.ends}), c.expected)
        << "[" << c.after_control << "]";
  }
}

TEST(NroffSyntax, SkipsWhatIsNoDelimiter) {
  for (const Skipped& row : kSkipped) {
    SCOPED_TRACE(row.what);
    // Guards the table itself: a text that passes with the syntax off would pass below too and
    // show nothing about the rule it is there for. One plain run is enough for that.
    EXPECT_NE(check(row.text, false, false, Reader::kBufferSize).error_count, 0);
    expect_report(row.text, {"", 0});
  }
}

// A row of kFound, whose report is compared whole, so the order of its lines and each line end
// count.
struct Found {
  const char* what;
  const char* text;
  // The numbers are the line, the column and the count of characters up to there, and ".-n" is the
  // distance back from where the report is made. In "mismatch in a macro body" the parenthesis is
  // character 7: seen from the bracket at 8 it is ".-1", and from the end at 12 it is ".-5".
  const char* report;
  int64_t counted;
};

// Several rows mark the edge of a rule in kSkipped. A parenthesis in an open ".ig" goes
// unreported, while one in an open ".de" is reported along with the block. In "(\e))" the
// parenthesis after "\e" closes the first one, so the last, at 5, finds nothing open. A blank
// between quoted words leaves their parenthesis an ordinary opener.
const Found kFound[] = {
    {"opener before a comment", "x (y \\\" z)\n",
     "t:2:0:11:1 unclosed delimiter at end of file\n"
     "t:1:3:3:.-8:unmatched delimiter (\n",
     1},
    {"closer before a comment", "x y) \\\" (\n",
     "t:1:4:4:delimiter stack underflow: expected `(' on stack\n"
     "t:1:4:4:delimiter stack underflow: expected `(' on stack\n",
     2},
    {"bracket a blank ends", "\\n[.ss 0\n",
     "t:2:0:9:1 unclosed delimiter at end of file\n"
     "t:1:3:3:.-6:unmatched delimiter [\n",
     1},
    {"font name a blank ends", "\\f[CR x\n",
     "t:2:0:8:1 unclosed delimiter at end of file\n"
     "t:1:3:3:.-5:unmatched delimiter [\n",
     1},
    {"special character a blank ends", "\\[bu x\n",
     "t:2:0:7:1 unclosed delimiter at end of file\n"
     "t:1:2:2:.-5:unmatched delimiter [\n",
     1},
    {"ignored lines left open", ".ig\n(\n", "t:1:1:1:.-5:unclosed .ig\n", 1},
    {"macro body left open", ".de X\n(\n",
     "t:1:1:1:.-7:unclosed .de\n"
     "t:3:0:8:1 unclosed delimiter at end of file\n"
     "t:2:1:7:.-1:unmatched delimiter (\n",
     2},
    {"mismatch in a macro body", ".de X\n(]\n..\n",
     "t:2:2:8:delimiter stack underflow: expected `[' on stack\n"
     "t:2:2:8:delimiter mismatch: saw `(' at 2:1:7:.-1: expected `['\n"
     "t:2:1:7:.-5:unmatched delimiter (\n",
     3},
    {"quotation left open", "``x\n",
     "t:2:0:4:1 unclosed delimiter at end of file\n"
     "t:1:1:1:.-3:unmatched delimiter `\n",
     1},
    {"shown closer that closes the innermost opener", "(\\e))\n",
     "t:1:5:5:delimiter stack underflow: expected `(' on stack\n"
     "t:1:5:5:delimiter stack underflow: expected `(' on stack\n",
     2},
    {"quoted words that a blank parts", "\\(oq(x y\\(cq\n",
     "t:2:0:13:1 unclosed delimiter at end of file\n"
     "t:1:5:5:.-8:unmatched delimiter (\n",
     1},
};

TEST(NroffSyntax, StillFindsMistakes) {
  for (const Found& row : kFound) {
    SCOPED_TRACE(row.what);
    expect_report(row.text, {row.report, row.counted});
  }
}

// A quotation's pair of backquotes that finds the stacks full is reported
// at its first backquote, and the reading goes on after its second.
TEST(NroffSyntax, OverflowAtAPairOfQuotesKeepsTheReadingAfterIt) {
  // The parentheses take up all 1023 places, so the first backquote, character 1024, is the one
  // that overflows. The end of file reported at 1025 shows that the second backquote was read as
  // well.
  const std::string input = std::string(DelimiterStack::kCapacity, '(') + "``";
  for (const bool fast : {false, true}) {
    for (const size_t read_size : kReadSizes) {
      const std::string report = check(input, true, fast, read_size).report;
      // Searched for rather than compared whole, so that other lines of the report do not matter
      // here. A failure prints only its first 200 characters, as the report may be long.
      EXPECT_NE(report.find("t:1:1024:1024:delimiter stack overflows limit of 1023\n"
                            "t:1:1025:1025:1023 unclosed delimiters at end of file\n"),
                std::string::npos)
          << (fast ? "fast" : "plain") << ", read size " << read_size << ": "
          << report.substr(0, 200);
    }
  }
}

// The looks ahead keep within their room however long the names they meet
// are, and give back alike both ways.
TEST(NroffSyntax, LongNamesAreGivenBack) {
  // The lengths come in runs about 32, 64 and 256, to meet a bound near one of these from below
  // and from above. The first run starts lower because the characters around a name add to it:
  // "\f[", 28 letters and "]" make 32.
  for (const size_t length : {26, 27, 28, 29, 30, 31, 32, 33, 63, 64, 65, 255, 256, 257}) {
    const std::string name(length, 'x');
    for (const std::string& input :
         {"`\\f[" + name + "]]\\fP'\n", "`\\fB]\\f[" + name + "]'\n", "\\(oq(" + name + "\\(cq\n",
          "\"\\fI[" + name + "\"\n", "\\n[" + name + " (\n", "\\e[" + name + "]\n",
          ".B [" + name + "\n"}) {
      for (const size_t read_size : kReadSizes) {
        // The plain run stands in for a written report. This shows that both ways agree, not what
        // they ought to report.
        EXPECT_EQ(check(input, true, true, read_size), check(input, true, false, read_size))
            << "read size " << read_size << ", input [" << input << "]";
      }
    }
  }
}

// A name of any two bytes is a name, the highest ones too: the bracket
// after it is read once, and alike both ways.
TEST(NroffSyntax, NamesOfHighBytesAreNames) {
  // Read through a signed char, 0xff would be -1 instead of 255, and could be taken for a special
  // value rather than a byte of the name. In these literals the hex escape ends at the bracket; a
  // letter from a to f there would be read as part of it.
  for (const std::string& input :
       {std::string("x \\n[\xff\xff] y\n"), std::string("x \\[\xff\xff] y\n"),
        std::string("x \\*[\xff\xff] (y)\n"), std::string("x \\f[\xff\xff] y\n")}) {
    for (const size_t read_size : kReadSizes) {
      const Outcome fast = check(input, true, true, read_size);
      EXPECT_EQ(fast, check(input, true, false, read_size))
          << "read size " << read_size << ", input [" << input << "]";
      // Both ways could agree on a wrong reading, so the count is held to 0 as well: a bracket
      // read twice or left open would be an error.
      EXPECT_EQ(fast.error_count, 0) << input;
    }
  }
}

// Random texts of the words the rules read, one character at a time and
// with the fast path, at random read sizes: the outcomes agree.
TEST(NroffSyntax, RandomWordsReadAlikeBothWays) {
  // Many words are only parts of an escape, so that chance joins them: "\f[", "CW" and "]" in a
  // row make a whole font change, and other draws leave the name open or put a line end inside it.
  const std::vector<std::string> words = {"(",
                                          ")",
                                          "[",
                                          "]",
                                          "{",
                                          "}",
                                          "'",
                                          "''",
                                          "`",
                                          "``",
                                          "\"",
                                          " ",
                                          "x",
                                          "\t",
                                          "\n",
                                          "\r\n",
                                          "\n.",
                                          "\n'",
                                          "\n.ig\n",
                                          "\n..\n",
                                          "\n.de X\n",
                                          "\n.  .\n",
                                          "\n.ds ` ",
                                          "\n.el ",
                                          "\n.nr )A ",
                                          "\n.B ",
                                          "\\",
                                          "\\\\",
                                          "\\f",
                                          "B",
                                          "\\(",
                                          "\\[",
                                          "\\*",
                                          "\\e",
                                          "\\n",
                                          "\\s",
                                          "+",
                                          "-",
                                          "\\w'",
                                          "\\\"",
                                          "\\#",
                                          "\\(oq",
                                          "\\(cq",
                                          "\\(aq",
                                          "\\*(Aq",
                                          "\\(rs",
                                          "\\&",
                                          ":\\-)",
                                          "pairscan: ignore",
                                          "pairscan: off",
                                          "pairscan: on",
                                          "033",
                                          "]\\fP",
                                          "\\fI",
                                          "\\f(",
                                          "CW",
                                          "\\f[",
                                          "\"\\fI"};
  // The seed is fixed and the numbers are used without a distribution, so the same 4000 inputs
  // come up on every platform. Adding a word or another draw changes the inputs from then on.
  std::mt19937 random(20);
  for (int round = 0; round < 4000; ++round) {
    std::string input;
    // The count is drawn once, from 0 to 39 words, so an empty input is possible too.
    for (size_t count = random() % 40; count > 0; --count) input += words[random() % words.size()];
    // About a quarter of the rounds use the full buffer size, the others a size from 1 to 16.
    const size_t read_size = random() % 4 == 0 ? Reader::kBufferSize : 1 + random() % 16;
    // Stops at the first disagreement, since one cause may show in many rounds. The input and read
    // size it prints are enough to repeat the case.
    ASSERT_EQ(check(input, true, true, read_size), check(input, true, false, read_size))
        << "read size " << read_size << ", input [" << input << "]";
  }
}

}  // namespace
}  // namespace pairscan

// The bytes before a closing parenthesis, as the recent bytes give them:
// whether they end a label, where the first of them starts a line or not.
TEST(NroffSyntax, ListLabelsInFontsAndMacroArguments) {
  struct Case {
    const char* before;
    bool begin_starts_line;
    bool label;
  };
  // A line end among the bytes makes up for an unknown start: ".IP 2" alone is refused when begin
  // starts no line, but "x\n.IP 2" is accepted. Also refused are a second argument (".IP x 1"),
  // two font changes in a row, a control character without a macro's name (". 1"), labels such as
  // "foo" and "12345", and a font change with nothing after it.
  const Case cases[] = {
      {"1", true, true},          {"  iv", true, true},         {"x\n.IP 2", false, true},
      {".IP \\fB3", true, true},  {"\\fBa", true, true},        {"'B b", true, true},
      {".IP 2", false, false},    {"x 1", true, false},         {".IP x 1", true, false},
      {"\\fB\\fB1", true, false}, {".IP \\fBfoo", true, false}, {"\\fB12345", true, false},
      {". 1", true, false},       {"\\fB", true, false},
  };
  for (const Case& c : cases) {
    // The parenthesis is added so that closer points at a real byte: for "1" the bytes are "1)"
    // and closer is begin + 1. The string has to live until the call is done, as both pointers
    // lead into it.
    const std::string bytes = std::string(c.before) + ")";
    const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(pairscan::is_nroff_list_label(begin, begin + bytes.size() - 1, c.begin_starts_line),
              c.label)
        << c.before;
  }
}
