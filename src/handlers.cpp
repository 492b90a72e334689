#include "handlers.hpp"

#include <array>
#include <cstdint>

#include "char_class.hpp"
#include "checker.hpp"
#include "steps.hpp"

namespace pairscan {

namespace {

// The reader's look-ahead: it reads on and gives back.
struct ReaderLookahead {
  Reader& reader;
  static constexpr int kMost = 4;
  int operator()(int k) const {
    if (k == 1) return reader.peek_char();
    if (k > kMost) return kNotKnownHere;
    std::array<int, kMost> read{};
    int count = 0;
    while (count < k - 1) read[count++] = reader.get_char();
    const int wanted = reader.peek_char();
    while (count > 0) reader.unget_char(read[--count]);
    return wanted;
  }
};

bool in_tex_mode(const Checker& checker) { return checker.settings.mode == Mode::kTeX; }

}  // namespace

// A quote is its own closer: the parity of its stack says whether it opens,
// unless pair_quotes makes "`" the opener and "'" the closer. On every step
// that touches both, the nesting stack comes first.
namespace {

// Under -syntax a quote that quotes a delimiter alone is text, with it and
// the quote after it. Lisp's quote operator quotes nothing.
bool skip_quoted_delimiter(Checker& checker) {
  Reader& reader = checker.reader;
  if (!checker.settings.syntax ||
      (checker.settings.mode == Mode::kLisp && lisp_quote_operator_after(reader.prev_char))) {
    return false;
  }
  const int length = quotes_a_delimiter(ReaderLookahead{reader});
  for (int k = 0; k < length; ++k) reader.get_char();
  return length > 0;
}

}  // namespace

void on_apostrophe(Checker& checker) {
  if (skip_quoted_delimiter(checker)) return;
  apostrophe_rule(checker, checker.reader.position, checker.reader.prev_char,
                  ReaderLookahead{checker.reader});
}

void on_backquote(Checker& checker) {
  if (skip_quoted_delimiter(checker)) return;
  backquote_step(checker, checker.reader.position, checker.reader.prev_char);
}

void on_double_quote(Checker& checker) { double_quote_step(checker, checker.reader.position); }

void on_dollar(Checker& checker) {
  DelimiterStacks& stacks = checker.stacks;
  Toggles& toggles = checker.toggles;
  if (toggles.in_math) {
    pop_delimiter(checker, stacks.nesting_stack, '$');
  } else {
    push_delimiter(checker, stacks.nesting_stack, '$');
  }
  toggles.in_math = !toggles.in_math;

  // Formulas on the math stacks, so that an unclosed one is named where it
  // opened: "$" toggles an inline formula, "$$" a displayed one.
  if (toggles.math_pair_pending) {
    toggles.math_pair_pending = false;
  } else if (stacks.inline_math_stack.count % 2 == 1) {
    pop_delimiter(checker, stacks.inline_math_stack, '$');
  } else if (checker.reader.peek_char() == '$') {
    toggles.math_pair_pending = true;
    if (stacks.display_math_stack.count % 2 == 0) {
      push_delimiter(checker, stacks.display_math_stack, '$');
    } else {
      pop_delimiter(checker, stacks.display_math_stack, '$');
    }
  } else {
    push_delimiter(checker, stacks.inline_math_stack, '$');
  }
}

void on_at(Checker& checker) { at_sign_step(checker, checker.reader.position); }

void on_string_reference(Checker& checker) {
  if (checker.reader.peek_char() == '(') checker.reader.get_char();
}

namespace {

void report_open_math(Checker& checker, ReportKind kind, std::string_view inline_text,
                      std::string_view display_text) {
  if (!in_tex_mode(checker)) return;
  const Toggles& toggles = checker.toggles;
  if (checker.stacks.inline_math_stack.count % 2 == 1 || toggles.tex_inline_formula.open) {
    report_located(checker, kind, inline_text);
  }
  if (checker.stacks.display_math_stack.count % 2 == 1 || toggles.tex_display_formula.open) {
    report_located(checker, kind, display_text);
  }
}

}  // namespace

void on_form_feed(Checker& checker) {
  report_open_math(checker, ReportKind::kMathPageBreak, ":page break in inline math mode\n",
                   ":page break in display math mode\n");
  end_of_unit_report(checker, "page");
}

bool empty_lines_do_nothing(const Settings& settings) {
  return !settings.paragraph_reset && settings.mode != Mode::kTeX;
}

void paragraph_check(Checker& checker) {
  report_open_math(checker, ReportKind::kMathEmptyLine, ":empty line in inline math mode\n",
                   ":empty line in display math mode\n");
  // An empty line in a fenced block of code is a line of the code.
  if (!checker.settings.paragraph_reset || checker.toggles.in_code_fence) return;
  // In prose a quotation may run on over paragraphs, as long quotations
  // do, while a bracket may not: with quotations alone open the paragraph
  // ends no unit.
  const DelimiterStacks& stacks = checker.stacks;
  if (prose_paragraphs(checker.settings) && stacks.paren_stack.count == 0 &&
      stacks.bracket_stack.count == 0 && stacks.brace_stack.count == 0 &&
      stacks.angle_stack.count == 0) {
    return;
  }
  // A list runs on over paragraphs.
  const auto last_labels = checker.toggles.last_labels;
  end_of_unit_report(checker, "paragraph");
  checker.toggles.last_labels = last_labels;
}

// Looks past a line end for a line that is empty or holds only blanks. Such
// a line ends a paragraph, and the blanks and its line feed are consumed;
// anything else is given back to the scan loop as it was read.
void on_newline(Checker& checker) {
  static_assert(kBlankRunLimit <= Reader::kPushbackCapacity);
  Reader& reader = checker.reader;
  // Most lines start with a non-blank, or with a few blanks before one: a
  // look in the buffer settles them.
  size_t buffered_blanks;
  int after_blanks;
  if (reader.buffered_line_start(buffered_blanks, after_blanks) &&
      line_start(buffered_blanks, after_blanks) == LineStart::kNotBlank) {
    reader.count_as_given_back();
    return;
  }
  const int first = reader.peek_char();
  if (first == kEndOfInput) return;
  if (first != ' ' && first != '\t' && first != '\n') return;

  std::array<uint8_t, kBlankRunLimit> blanks;
  size_t count = 0;
  int c;
  for (;;) {
    c = reader.get_char();
    if (c != ' ' && c != '\t') break;
    if (count == kBlankRunLimit) break;
    blanks[count++] = static_cast<uint8_t>(c);
  }
  // A blank that stopped the loop is one past the bound.
  const bool past_the_bound = c == ' ' || c == '\t';
  switch (line_start(count + (past_the_bound ? 1 : 0), c)) {
    case LineStart::kEmptyLine:
      paragraph_check(checker);
      return;
    case LineStart::kEndOfInput:
      return;
    case LineStart::kNotBlank:
    case LineStart::kTooManyBlanks:
      reader.unget_char(c);
      while (count > 0) reader.unget_char(blanks[--count]);
      return;
  }
}

}  // namespace pairscan
