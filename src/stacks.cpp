#include "stacks.hpp"

#include "checker.hpp"

namespace pairscan {

namespace {

bool inactive(const Checker& checker, const DelimiterStack& stack) {
  return &stack == &checker.stacks.nesting_stack && !checker.settings.nested;
}

void write_quoted(OutputStream& out, int c) {
  out.put('`');
  out.put(static_cast<char>(c));
  out.put('\'');
}

}  // namespace

namespace {

// Builds the location text at out (room for a LocationText) and returns
// its length.
size_t build_location(const Checker& checker, const Position& source, bool with_file, char* out) {
  char* p = out;
  if (with_file) {
    const std::string_view label = checker.file_label;
    std::char_traits<char>::copy(p, label.data(), label.size());
    p += label.size();
    *p++ = ':';
  }
  p += format_decimal(source.line, p);
  *p++ = ':';
  p += format_decimal(source.column, p);
  *p++ = ':';
  p += format_decimal(source.offset, p);
  const int64_t distance = checker.reader.position.offset - source.offset;
  if (distance != 0) {
    *p++ = ':';
    *p++ = '.';
    *p++ = '-';
    p += format_decimal(distance, p);
  }
  return static_cast<size_t>(p - out);
}

}  // namespace

void format_location(Checker& checker, OutputStream& out, const Position& source, bool with_file) {
  out.write_in_place(sizeof(LocationText), [&checker, &source, with_file](char* text) {
    return build_location(checker, source, with_file, text);
  });
}

void format_current_location(Checker& checker, OutputStream& out) {
  // Several diagnostics often share a character: its text is made once.
  // The label and its colon stay while the input does.
  CurrentLocation& cache = checker.current_location;
  const Position& position = checker.reader.position;
  if (cache.input != checker.input_serial) {
    cache.length = build_location(checker, position, true, cache.text.data());
    cache.label_length = checker.file_label.size() + 1;
    cache.input = checker.input_serial;
    cache.offset = position.offset;
  } else if (cache.offset != position.offset) {
    char* const numbers = cache.text.data() + cache.label_length;
    cache.length = cache.label_length + build_location(checker, position, false, numbers);
    cache.offset = position.offset;
  }
  out.write(std::string_view(cache.text.data(), cache.length));
}

void report_overflow(Checker& checker) {
  OutputStream& out = *checker.report_stream;
  format_current_location(checker, out);
  static_assert(DelimiterStack::kCapacity == 1023);
  out.write(":delimiter stack overflows limit of 1023\n");
  ++checker.error_count;
}

void report_underflow(Checker& checker, int expected) {
  OutputStream& out = *checker.report_stream;
  format_current_location(checker, out);
  out.write(":delimiter stack underflow: expected ");
  write_quoted(out, expected);
  out.write(" on stack\n");
  ++checker.error_count;
}

void report_mismatch(Checker& checker, const Position& top, int expected) {
  OutputStream& out = *checker.report_stream;
  format_current_location(checker, out);
  out.write(":delimiter mismatch: saw ");
  write_quoted(out, top.delimiter);
  out.write(" at ");
  format_location(checker, out, top, false);
  out.write(": expected ");
  write_quoted(out, expected);
  out.put('\n');
  ++checker.error_count;
}

namespace {

// A diagnostic is about the character at at.
void move_reader_to(Checker& checker, const Position& at) {
  Position& position = checker.reader.position;
  position.offset = at.offset;
  position.column = at.column;
  position.line = at.line;
}

}  // namespace

void push_delimiter_at(Checker& checker, DelimiterStack& stack, const Position& at, int delimiter) {
  if (inactive(checker, stack) || push_position(stack, at, delimiter)) return;
  // A full stack drops the opener.
  move_reader_to(checker, at);
  report_overflow(checker);
}

void report_failed_pop(Checker& checker, const Position& at, const Position* top, int expected) {
  move_reader_to(checker, at);
  if (top == nullptr) {
    report_underflow(checker, expected);
  } else {
    report_mismatch(checker, *top, expected);
  }
}

void pop_delimiter_at(Checker& checker, DelimiterStack& stack, const Position& at, int expected) {
  if (inactive(checker, stack)) return;
  const Position* top = pop_position(stack);
  if (top == nullptr || top->delimiter != expected) report_failed_pop(checker, at, top, expected);
}

void push_delimiter(Checker& checker, DelimiterStack& stack, int delimiter) {
  push_delimiter_at(checker, stack, checker.reader.position, delimiter);
}

void pop_delimiter(Checker& checker, DelimiterStack& stack, int expected) {
  pop_delimiter_at(checker, stack, checker.reader.position, expected);
}

void unwind_nesting(Checker& checker, uint16_t depth) {
  DelimiterStack& nesting = checker.stacks.nesting_stack;
  OutputStream& out = *checker.report_stream;
  while (nesting.count != 0 && nesting.count > depth) {
    const Position& entry = nesting.entries[--nesting.count];
    format_location(checker, out, entry, true);
    out.write(":unmatched delimiter ");
    write_quoted(out, entry.delimiter);
    out.put('\n');
    ++checker.error_count;
  }
  reset_toggles(checker);
}

void report_unmatched(Checker& checker, const DelimiterStack& stack, std::string_view label) {
  OutputStream& out = *checker.report_stream;
  for (uint16_t i = 0; i < stack.count; ++i) {
    format_location(checker, out, stack.entries[i], true);
    out.write(":unmatched delimiter ");
    out.write(label);
    out.put('\n');
  }
}

void end_of_unit_report(Checker& checker, std::string_view label) {
  const Settings& s = checker.settings;
  DelimiterStacks& stacks = checker.stacks;
  const uint16_t open = stacks.nesting_stack.count;
  if (open > 0) {
    OutputStream& out = *checker.report_stream;
    format_current_location(checker, out);
    out.put(':');
    out.put_decimal(open);
    out.write(open > 1 ? " unclosed delimiters at end of " : " unclosed delimiter at end of ");
    out.write(label);
    out.put('\n');
  }
  if (s.pair_quotes && !s.ignore_backquote) report_unmatched(checker, stacks.backquote_stack, "`");
  if (!s.pair_quotes && !s.ignore_apostrophe)
    report_unmatched(checker, stacks.apostrophe_stack, "'");
  if (!s.pair_quotes && !s.ignore_backquote) report_unmatched(checker, stacks.backquote_stack, "`");
  if (!s.ignore_dollar) {
    report_unmatched(checker, stacks.inline_math_stack, "$");
    report_unmatched(checker, stacks.display_math_stack, "$$");
  }
  if (!s.ignore_double_quote) report_unmatched(checker, stacks.double_quote_stack, "\"");
  if (!s.ignore_angle) report_unmatched(checker, stacks.angle_stack, "<");
  if (!s.ignore_brace) report_unmatched(checker, stacks.brace_stack, "{");
  if (!s.ignore_paren) report_unmatched(checker, stacks.paren_stack, "(");
  if (!s.ignore_bracket) report_unmatched(checker, stacks.bracket_stack, "[");
  reset_toggles(checker);
  clear_stacks(checker);
}

void reset_toggles(Checker& checker) { checker.toggles = Toggles{}; }

void clear_stacks(Checker& checker) {
  DelimiterStacks& s = checker.stacks;
  for (DelimiterStack* stack : {&s.paren_stack, &s.bracket_stack, &s.brace_stack, &s.angle_stack,
                                &s.apostrophe_stack, &s.backquote_stack, &s.double_quote_stack,
                                &s.inline_math_stack, &s.display_math_stack, &s.nesting_stack}) {
    stack->count = 0;
  }
}

namespace {

// An opener goes on its own stack first, then on the nesting stack; a
// closer pops in the same order, so for one character the own stack's
// diagnostic comes first.
template <DelimiterStack DelimiterStacks::*own, char opener>
void open_bracket(Checker& c) {
  push_delimiter_at(c, c.stacks.*own, c.reader.position, opener);
  push_delimiter_at(c, c.stacks.nesting_stack, c.reader.position, opener);
}

template <DelimiterStack DelimiterStacks::*own, char opener>
void close_bracket(Checker& c) {
  pop_delimiter_at(c, c.stacks.*own, c.reader.position, opener);
  pop_delimiter_at(c, c.stacks.nesting_stack, c.reader.position, opener);
}

}  // namespace

void on_open_paren(Checker& c) { open_bracket<&DelimiterStacks::paren_stack, '('>(c); }
void on_open_bracket(Checker& c) { open_bracket<&DelimiterStacks::bracket_stack, '['>(c); }
void on_open_brace(Checker& c) { open_bracket<&DelimiterStacks::brace_stack, '{'>(c); }
void on_open_angle(Checker& c) { open_bracket<&DelimiterStacks::angle_stack, '<'>(c); }
void on_close_paren(Checker& c) { close_bracket<&DelimiterStacks::paren_stack, '('>(c); }
void on_close_bracket(Checker& c) { close_bracket<&DelimiterStacks::bracket_stack, '['>(c); }
void on_close_brace(Checker& c) { close_bracket<&DelimiterStacks::brace_stack, '{'>(c); }
void on_close_angle(Checker& c) { close_bracket<&DelimiterStacks::angle_stack, '<'>(c); }

}  // namespace pairscan
