/*
 * Checks small TeX inputs under the strict syntax settings and compares the whole report, so a
 * missing, extra or misplaced layout line fails. The inputs lead the layout reader to its
 * different kinds of hint, or to none, and each is read in several ways that must agree.
 */
#include "tex_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker.hpp"
#include "options.hpp"
#include "syntax_test_support.hpp"

namespace pairscan {
namespace {

struct Case {
  const char* name;
  std::string input;
  std::string report;
};

// Where a unit has a problem, the layout of its brace groups tells where
// one went wrong: only then, never counted, and alike however the input
// is read.
TEST(TeXLayout, ShowsWhereAGroupWentWrong) {
  // Positions are line, column and offset, then the distance back from the end of the input: in
  // the first case offset 11 of 26 bytes gives .-15. The odd layout case has a brace left of its
  // opener's line, yet reports nothing because its braces balance. The last case has only a group
  // within one line, so no hint joins the underflow.
  const std::vector<Case> cases = {
      {"closer left of the line of its opener", "\\bib{x}{a}{\n  pages={1,\n}\n",
       "t:4:0:26:1 unclosed delimiter at end of file\n"
       "t:1:11:11:.-15:unmatched delimiter {\n"
       "t:3:1:25:.-1:indentation: `{' at 2:9:21:.-5: should not close on this line\n"},
      {"a closer too soon in a line's middle", "\\x{%\n  a \\y b} c\n  d\n}\n",
       "t:4:1:22:delimiter stack underflow: expected `{' on stack\n"
       "t:4:1:22:delimiter stack underflow: expected `{' on stack\n"
       "t:2:3:8:.-15:indentation: `{' at 1:3:3:.-20: should not close on this line\n"},
      {"a group of lines opened in a line's middle", "\\x{%\n  \\y{a}{\\z\n  b}\n\\def\\w{}\n",
       "t:5:0:30:1 unclosed delimiter at end of file\n"
       "t:1:3:3:.-27:unmatched delimiter {\n"
       "t:3:3:19:.-11:indentation: `{' at 2:8:13:.-17: should not close on this line\n"},
      {"a definition in column 0", "\\def\\x{%\n  a\n\n\\section{b}\n",
       "t:5:0:26:1 unclosed delimiter at end of file\n"
       "t:1:7:7:.-19:unmatched delimiter {\n"
       "t:2:3:12:.-14:indentation: `{' at 1:7:7:.-19: should close on this line\n"},
      {"odd layout of a correct file", "\\x{\n    a{b\n  }\n}\n", ""},
      {"comments and verbatim text passed over",
       "\\bib{x}{a}{\n  % }\n  \\verb|}|\n\\begin{verbatim}\n}\n\\end{verbatim}\n  t={1,\n}\n",
       "t:9:0:73:1 unclosed delimiter at end of file\n"
       "t:1:11:11:.-62:unmatched delimiter {\n"
       "t:8:1:72:.-1:indentation: `{' at 7:5:68:.-5: should not close on this line\n"},
      {"a problem the layout does not show", "\\x{a}}\n",
       "t:1:6:6:delimiter stack underflow: expected `{' on stack\n"
       "t:1:6:6:delimiter stack underflow: expected `{' on stack\n"},
  };
  for (const Case& c : cases) {
    // One byte at a time splits control words and environment names between reads, so a result
    // that depended on block boundaries would show up here.
    for (size_t read_size : {size_t{1}, size_t{7}, Reader::kBufferSize}) {
      for (bool fast : {false, true}) {
        EXPECT_EQ(check(c.input, tex_syntax_strict, fast, read_size).report, c.report)
            << c.name << (fast ? ", fast" : ", plain") << ", read size " << read_size;
      }
    }
  }
}

}  // namespace
}  // namespace pairscan
