#include "handlers.hpp"

#include <array>
#include <cstdint>

#include "char_class.hpp"
#include "checker.hpp"

namespace pairscan {

namespace {

// Apostrophes that belong to words rather than quotations: contractions
// (letter ' letter), possessives after a brace group (}'s), abbreviated
// years (white space ' digit) and a lone s or t between white space.
bool belongs_to_word(Reader& reader, int before) {
  if (is_letter(before)) return is_letter(reader.peek_char());
  if (before == '}') return reader.peek_char() == 's';
  if (!is_white(before)) return false;
  if (is_digit(reader.peek_char())) return true;
  const int next = reader.get_char();
  const bool lone_letter = (next == 's' || next == 't') && is_white(reader.peek_char());
  reader.unget_char(next);
  return lone_letter;
}

bool in_tex_mode(const Checker& checker) { return checker.settings.mode == Mode::kTeX; }

}  // namespace

// A quote is its own closer: the parity of its stack says whether it opens,
// unless pair_quotes makes "`" the opener and "'" the closer. On every step
// that touches both, the nesting stack comes first.
void on_apostrophe(Checker& checker) {
  const int before = checker.reader.prev_char;
  if (checker.settings.no_quote_check && belongs_to_word(checker.reader, before)) return;
  apostrophe_step(checker, checker.reader.position, before);
}

void apostrophe_step(Checker& checker, const Position& at, int before) {
  const Settings& s = checker.settings;
  DelimiterStacks& stacks = checker.stacks;
  // The quote operator of Lisp.
  if (s.mode == Mode::kLisp && (is_white(before) || before == '(')) return;
  // A prime in a formula.
  if (checker.toggles.in_math) return;
  if (s.pair_quotes) {
    pop_delimiter_at(checker, stacks.nesting_stack, at, '`');
    pop_delimiter_at(checker, stacks.backquote_stack, at, '`');
  } else if (stacks.apostrophe_stack.count % 2 == 1) {
    pop_delimiter_at(checker, stacks.nesting_stack, at, '\'');
    pop_delimiter_at(checker, stacks.apostrophe_stack, at, '\'');
  } else {
    push_delimiter_at(checker, stacks.nesting_stack, at, '\'');
    push_delimiter_at(checker, stacks.apostrophe_stack, at, '\'');
  }
}

void on_backquote(Checker& checker) {
  backquote_step(checker, checker.reader.position, checker.reader.prev_char);
}

void backquote_step(Checker& checker, const Position& at, int before) {
  DelimiterStacks& stacks = checker.stacks;
  if (checker.toggles.in_math) return;
  // TeX's inverted question and exclamation marks.
  if (in_tex_mode(checker) && (before == '?' || before == '!')) return;
  // Even a backquote that closes by parity goes on the nesting stack; under
  // pair_quotes the apostrophe that closes the quotation pops it.
  push_delimiter_at(checker, stacks.nesting_stack, at, '`');
  if (checker.settings.pair_quotes || stacks.backquote_stack.count % 2 == 0) {
    push_delimiter_at(checker, stacks.backquote_stack, at, '`');
  } else {
    pop_delimiter_at(checker, stacks.backquote_stack, at, '`');
  }
}

void on_double_quote(Checker& checker) { double_quote_step(checker, checker.reader.position); }

void double_quote_step(Checker& checker, const Position& at) {
  DelimiterStacks& stacks = checker.stacks;
  Toggles& toggles = checker.toggles;
  // A BibTeX string stands outside all braces or directly inside an
  // entry's; in a nested brace group a double quote is text.
  if (checker.settings.mode == Mode::kBibTeX && stacks.brace_stack.count < 2) {
    if (toggles.in_bibtex_string) {
      pop_delimiter_at(checker, stacks.nesting_stack, at, '"');
    } else {
      push_delimiter_at(checker, stacks.nesting_stack, at, '"');
    }
    toggles.in_bibtex_string = !toggles.in_bibtex_string;
    // What the string left open is reported where it ends, which is where
    // the reader must stand for the distances.
    if (!toggles.in_bibtex_string) {
      Position& position = checker.reader.position;
      position.offset = at.offset;
      position.column = at.column;
      position.line = at.line;
      unwind_nesting(checker, 1);
    }
  }
  if (stacks.double_quote_stack.count % 2 == 0) {
    push_delimiter_at(checker, stacks.double_quote_stack, at, '"');
  } else {
    pop_delimiter_at(checker, stacks.double_quote_stack, at, '"');
  }
}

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

void on_at(Checker& checker) {
  // In BibTeX an at sign in column 1 starts an entry: whatever the previous
  // entry left open on the nesting stack is reported and dropped there.
  // Tabs before it at the start of its line take no width; where tabs take
  // a column, the at sign after them starts an entry all the same.
  const Reader& reader = checker.reader;
  if (checker.settings.mode == Mode::kBibTeX &&
      reader.position.column <= 1 + reader.leading_tab_columns()) {
    unwind_nesting(checker, 0);
  }
}

namespace {

void report_open_math(Checker& checker, ReportKind kind, std::string_view inline_text,
                      std::string_view display_text) {
  if (!in_tex_mode(checker)) return;
  if (checker.stacks.inline_math_stack.count % 2 == 1) report_located(checker, kind, inline_text);
  if (checker.stacks.display_math_stack.count % 2 == 1) {
    report_located(checker, kind, display_text);
  }
}

}  // namespace

void on_form_feed(Checker& checker) {
  report_open_math(checker, ReportKind::kMathPageBreak, ":page break in inline math mode\n",
                   ":page break in display math mode\n");
  end_of_unit_report(checker, "page");
}

void paragraph_check(Checker& checker) {
  report_open_math(checker, ReportKind::kMathEmptyLine, ":empty line in inline math mode\n",
                   ":empty line in display math mode\n");
  if (checker.settings.paragraph_reset) end_of_unit_report(checker, "paragraph");
}

// Looks past a line end for a line that is empty or holds only blanks. Such
// a line ends a paragraph, and the blanks and its line feed are consumed;
// anything else is given back to the scan loop as it was read.
void on_newline(Checker& checker) {
  constexpr uint16_t kBlankRunLimit = 2048;
  Reader& reader = checker.reader;
  // Most lines start with a non-blank, or with a few blanks before one: a
  // look settles them.
  if (reader.next_line_not_blank()) return;
  const int first = reader.peek_char();
  if (first == kEndOfInput) return;
  if (first != ' ' && first != '\t' && first != '\n') return;

  std::array<uint8_t, kBlankRunLimit> blanks;
  uint16_t count = 0;
  int c;
  for (;;) {
    c = reader.get_char();
    if (c != ' ' && c != '\t' && c != '\r') break;
    if (count == kBlankRunLimit) break;
    blanks[count++] = static_cast<uint8_t>(c);
  }
  if (c == '\n') {
    paragraph_check(checker);
    return;
  }
  if (c == kEndOfInput) return;
  reader.unget_char(c);
  while (count > 0) reader.unget_char(blanks[--count]);
}

}  // namespace pairscan
