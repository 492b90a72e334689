#include "stacks.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "bibtex_syntax.hpp"
#include "checker.hpp"
#include "json_report.hpp"
#include "lisp_syntax.hpp"
#include "steps.hpp"
#include "tex_layout.hpp"
#include "tex_syntax.hpp"

namespace pairscan {

namespace {

// Under -syntax a suppression comment may take back the reports of its
// line: the first of each line marks where they begin.
bool takes_back_reports(const Checker& checker) { return checker.settings.syntax; }

[[gnu::noinline]] bool keep_report_of_line(Checker& checker) {
  LineReports& reports = checker.line_reports;
  const int64_t line = checker.reader.position.line;
  if (reports.silenced_input == checker.input_serial && reports.silenced_line == line) {
    return false;
  }
  if (reports.input != checker.input_serial || reports.line != line) {
    reports.input = checker.input_serial;
    reports.line = line;
    reports.mark = checker.report_stream->mark();
    reports.errors_before = checker.error_count;
  }
  return true;
}

// Whether a report about the current line is written.
inline bool keep_report(Checker& checker) {
  return !takes_back_reports(checker) || keep_report_of_line(checker);
}

// A report that no suppression comment takes back follows: what came
// before it stays too.
inline void keep_reports_before(Checker& checker) { checker.line_reports.line = -1; }

// Report lines are built in place in the output buffer, each in one piece:
// fixed texts are copied at a length known when compiling.
template <size_t N>
char* append(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

char* append_quoted(char* p, int c) {
  p[0] = '`';
  p[1] = static_cast<char>(c);
  p[2] = '\'';
  return p + 3;
}

// Builds the location text of source at out (room for a LocationText),
// with the label where with_file, and returns where it ends. The distance
// is from source to the character at current_offset.
char* build_location(std::string_view label, bool with_file, const Position& source,
                     int64_t current_offset, char* out) {
  char* p = out;
  if (with_file) {
    std::char_traits<char>::copy(p, label.data(), label.size());
    p += label.size();
    *p++ = ':';
  }
  p += format_decimal(source.line, p);
  *p++ = ':';
  p += format_decimal(source.column, p);
  *p++ = ':';
  p += format_decimal(source.offset, p);
  const int64_t distance = current_offset - source.offset;
  if (distance != 0) {
    p = append(p, ":.-");
    p += format_decimal(distance, p);
  }
  return p;
}

// Room for the location of the character reported on.
constexpr size_t kCurrentRoom = sizeof(LocationText) + 64;

// Copies the location text of at, the character reported on, of the input
// numbered serial, to out (room for kCurrentRoom) and returns where it
// ends.
char* put_current_location(CurrentLocation& cache, uint64_t serial, std::string_view label,
                           const Position& at, char* out) {
  // Several diagnostics often share a character: its text is made once.
  // The label and its colon stay while the input does.
  if (cache.input != serial) {
    cache.length = static_cast<size_t>(
        build_location(label, true, at, at.offset, cache.text.data()) - cache.text.data());
    cache.label_length = label.size() + 1;
    cache.input = serial;
    cache.offset = at.offset;
  } else if (cache.offset != at.offset) {
    char* const numbers = cache.text.data() + cache.label_length;
    cache.length = static_cast<size_t>(build_location(label, false, at, at.offset, numbers) -
                                       cache.text.data());
    cache.offset = at.offset;
  }
  // Most location texts are short: a copy of a fixed 64 bytes, of which
  // the room and the cache have plenty, takes no call.
  constexpr size_t kShort = 64;
  static_assert(sizeof(LocationText) >= kShort);
  if (cache.length <= kShort) {
    std::memcpy(out, cache.text.data(), kShort);
  } else {
    std::memcpy(out, cache.text.data(), cache.length);
  }
  return out + cache.length;
}

ReportKind report_kind(CountedKind kind) {
  switch (kind) {
    case CountedKind::kOverflow:
      return ReportKind::kOverflow;
    case CountedKind::kUnderflow:
      return ReportKind::kUnderflow;
    case CountedKind::kMismatch:
      break;
  }
  return ReportKind::kMismatch;
}

// Writes the report line that build writes at its argument (room for
// kLineRoom) and whose end it returns, as it is or as a JSON object. The
// line is about where, the current character or an opener before it; its
// location text is the first location_length bytes.
constexpr size_t kLineRoom = sizeof(LocationText) + 128;

// The same as a JSON object, away from the ordinary way.
template <typename Build>
[[gnu::noinline]] void write_report_object(Checker& checker, ReportKind kind, const Position& where,
                                           const size_t& location_length, Build& build) {
  std::array<char, kLineRoom> line;
  const char* const end = build(line.data());
  write_json_report(*checker.report_stream, checker.file_label, kind,
                    counts_toward_status(kind, checker.settings.strict),
                    {line.data(), static_cast<size_t>(end - line.data())}, location_length,
                    {where, checker.reader.position.offset - where.offset}, nullptr);
}

template <typename Build>
void write_report_line(Checker& checker, ReportKind kind, const Position& where,
                       const size_t& location_length, Build&& build) {
  if (checker.settings.json) {
    write_report_object(checker, kind, where, location_length, build);
    return;
  }
  checker.report_stream->write_in_place(
      kLineRoom, [&build](char* line) { return static_cast<size_t>(build(line) - line); });
}

// A counted diagnostic as a JSON object.
[[gnu::noinline]] void report_counted_as_json(Checker& checker, CountedKind kind, int expected,
                                              const Position& top) {
  std::array<char, kCountedLineRoom> line;
  const Position& at = checker.reader.position;
  const char* const end = build_counted_line(kind, expected, at, top, checker.current_location,
                                             checker.input_serial, checker.file_label, line.data());
  const JsonLocation opener{top, at.offset - top.offset};
  write_json_report(*checker.report_stream, checker.file_label, report_kind(kind), true,
                    {line.data(), static_cast<size_t>(end - line.data())},
                    checker.current_location.length, {at, 0},
                    kind == CountedKind::kMismatch ? &opener : nullptr);
}

// A counted diagnostic at the reader's position; top is the entry that a
// failed pop removed.
void report_counted(Checker& checker, CountedKind kind, int expected, const Position& top) {
  if (!keep_report(checker)) return;
  Checker::UnitStart& unit = checker.unit_start;
  if (!unit.counted_problem) {
    unit.counted_problem = true;
    unit.first_problem = checker.reader.position;
  }
  OutputStream& out = *checker.report_stream;
  if (checker.settings.json) {
    report_counted_as_json(checker, kind, expected, top);
  } else if (RecordSink* sink = out.record_sink()) {
    sink->add(kind, expected, checker.reader.position, top, checker.input_serial,
              checker.file_label);
  } else {
    out.write_in_place(kCountedLineRoom, [&](char* text) {
      return static_cast<size_t>(build_counted_line(kind, expected, checker.reader.position, top,
                                                    checker.current_location, checker.input_serial,
                                                    checker.file_label, text) -
                                 text);
    });
  }
  ++checker.error_count;
}

}  // namespace

char* build_counted_line(CountedKind kind, int expected, const Position& at, const Position& top,
                         CurrentLocation& cache, uint64_t serial, std::string_view label,
                         char* out) {
  static_assert(kCountedLineRoom >= kCurrentRoom + sizeof(LocationText) + 64);
  char* p = put_current_location(cache, serial, label, at, out);
  switch (kind) {
    case CountedKind::kOverflow:
      static_assert(DelimiterStack::kCapacity == 1023);
      return append(p, ":delimiter stack overflows limit of 1023\n");
    case CountedKind::kUnderflow:
      p = append(p, ":delimiter stack underflow: expected ");
      p = append_quoted(p, expected);
      return append(p, " on stack\n");
    case CountedKind::kMismatch:
      p = append(p, ":delimiter mismatch: saw ");
      p = append_quoted(p, top.delimiter);
      p = append(p, " at ");
      p = build_location({}, false, top, at.offset, p);
      p = append(p, ": expected ");
      p = append_quoted(p, expected);
      *p++ = '\n';
      return p;
  }
  return p;
}

void format_location(Checker& checker, OutputStream& out, const Position& source, bool with_file) {
  out.write_in_place(sizeof(LocationText), [&checker, &source, with_file](char* text) {
    return static_cast<size_t>(build_location(checker.file_label, with_file, source,
                                              checker.reader.position.offset, text) -
                               text);
  });
}

void format_current_location(Checker& checker, OutputStream& out) {
  out.write_in_place(kCurrentRoom, [&checker](char* text) {
    return static_cast<size_t>(put_current_location(checker.current_location, checker.input_serial,
                                                    checker.file_label, checker.reader.position,
                                                    text) -
                               text);
  });
}

char* build_located_line(std::string_view text, const Position& at, CurrentLocation& cache,
                         uint64_t serial, std::string_view label, char* out) {
  static_assert(kCountedLineRoom >= kCurrentRoom + kLocatedTextLimit);
  char* const p = put_current_location(cache, serial, label, at, out);
  std::memcpy(p, text.data(), std::min(text.size(), kLocatedTextLimit));
  return p + std::min(text.size(), kLocatedTextLimit);
}

namespace {

[[gnu::noinline]] void report_located_as_json(Checker& checker, ReportKind kind,
                                              std::string_view text) {
  const Position& at = checker.reader.position;
  write_report_line(checker, kind, at, checker.current_location.length, [&](char* line) {
    return build_located_line(text, at, checker.current_location, checker.input_serial,
                              checker.file_label, line);
  });
}

}  // namespace

void report_located(Checker& checker, ReportKind kind, std::string_view text) {
  if (!keep_report(checker)) return;
  OutputStream& out = *checker.report_stream;
  if (checker.settings.json) {
    report_located_as_json(checker, kind, text);
    return;
  }
  if (RecordSink* sink = out.record_sink()) {
    sink->add_located(text, checker.reader.position, checker.input_serial, checker.file_label);
    return;
  }
  out.write_in_place(kCountedLineRoom, [&](char* line) {
    return static_cast<size_t>(build_located_line(text, checker.reader.position,
                                                  checker.current_location, checker.input_serial,
                                                  checker.file_label, line) -
                               line);
  });
}

void report_pushback_overflow(Checker& checker) {
  const Position& at = checker.reader.position;
  write_report_line(checker, ReportKind::kPushbackOverflow, at, checker.current_location.length,
                    [&](char* text) {
                      char* p = put_current_location(checker.current_location, checker.input_serial,
                                                     checker.file_label, at, text);
                      static_assert(Reader::kPushbackCapacity == 2048);
                      return append(p,
                                    ":pushback buffer overflowed 2048-entry limit: future "
                                    "diagnostics may be unreliable for this file\n");
                    });
}

void report_overflow(Checker& checker) { report_counted(checker, CountedKind::kOverflow, 0, {}); }
void report_underflow(Checker& checker, int expected) {
  report_counted(checker, CountedKind::kUnderflow, expected, {});
}
void report_mismatch(Checker& checker, const Position& top, int expected) {
  report_counted(checker, CountedKind::kMismatch, expected, top);
}

namespace {

// A diagnostic is about the character at at, where the reader must stand
// while it is written. The fast path works ahead of the reader's position,
// which stays there after; a handler that read on past at, to see a
// character pair, keeps the position of what it read.
class ReaderMovedTo {
 public:
  ReaderMovedTo(Checker& checker, const Position& at)
      : position_(checker.reader.position), ahead_(position_) {
    position_.offset = at.offset;
    position_.column = at.column;
    position_.line = at.line;
  }
  ReaderMovedTo(const ReaderMovedTo&) = delete;
  ReaderMovedTo& operator=(const ReaderMovedTo&) = delete;
  ~ReaderMovedTo() {
    if (ahead_.offset > position_.offset) position_ = ahead_;
  }

 private:
  Position& position_;
  const Position ahead_;
};

// The formulas that TeX's "\(", "\[" and math environments opened and
// that are still open, as regions.
void report_open_tex_formulas(Checker& checker) {
  for (const TeXFormula* formula :
       {&checker.toggles.tex_display_formula, &checker.toggles.tex_inline_formula}) {
    if (formula->open) report_unclosed_region(checker, formula->start, formula->opener());
  }
}

}  // namespace

void report_push_overflow(Checker& checker, const Position& at) {
  const ReaderMovedTo moved(checker, at);
  report_overflow(checker);
}

void report_failed_pop(Checker& checker, const Position& at, const Position* top, int expected) {
  // TeX's definitions keep brackets that need not pair in their bodies.
  if (tex_forgives_failed_pop(checker, at, top, expected)) return;
  const ReaderMovedTo moved(checker, at);
  if (top == nullptr) {
    report_underflow(checker, expected);
  } else {
    report_mismatch(checker, *top, expected);
  }
}

void push_delimiter(Checker& checker, DelimiterStack& stack, int delimiter) {
  push_delimiter_at(checker, stack, checker.reader.position, delimiter);
}

void pop_delimiter(Checker& checker, DelimiterStack& stack, int expected) {
  pop_delimiter_at(checker, stack, checker.reader.position, expected);
}

void unwind_nesting(Checker& checker, uint16_t depth) {
  keep_reports_before(checker);
  DelimiterStack& nesting = checker.stacks.nesting_stack;
  while (nesting.count != 0 && nesting.count > depth) {
    const Position& entry = nesting.entries[--nesting.count];
    size_t location_length = 0;
    write_report_line(checker, ReportKind::kLeftOpen, entry, location_length, [&](char* text) {
      char* p =
          build_location(checker.file_label, true, entry, checker.reader.position.offset, text);
      location_length = static_cast<size_t>(p - text);
      p = append(p, ":unmatched delimiter ");
      p = append_quoted(p, entry.delimiter);
      *p++ = '\n';
      return p;
    });
    ++checker.error_count;
  }
  // Math mode ends here, and so do the formulas it was in: one left open
  // would otherwise pair off with every later dollar sign.
  DelimiterStacks& stacks = checker.stacks;
  report_unmatched(checker, stacks.inline_math_stack, "$");
  report_unmatched(checker, stacks.display_math_stack, "$$");
  stacks.inline_math_stack.count = 0;
  stacks.display_math_stack.count = 0;
  report_open_tex_formulas(checker);
  reset_toggles(checker);
}

void report_unmatched(Checker& checker, const DelimiterStack& stack, std::string_view label) {
  keep_reports_before(checker);
  for (uint16_t i = 0; i < stack.count; ++i) {
    size_t location_length = 0;
    write_report_line(checker, ReportKind::kUnmatched, stack.entries[i], location_length,
                      [&](char* text) {
                        char* p = build_location(checker.file_label, true, stack.entries[i],
                                                 checker.reader.position.offset, text);
                        location_length = static_cast<size_t>(p - text);
                        p = append(p, ":unmatched delimiter ");
                        for (const char c : label) *p++ = c;
                        *p++ = '\n';
                        return p;
                      });
  }
  if (counts_toward_status(ReportKind::kUnmatched, checker.settings.strict)) {
    checker.error_count += stack.count;
  }
}

void report_unclosed_region(Checker& checker, const Position& start, std::string_view what) {
  if (!keep_report(checker)) return;
  size_t location_length = 0;
  write_report_line(checker, ReportKind::kUnclosedRegion, start, location_length, [&](char* text) {
    char* p = build_location(checker.file_label, true, start, checker.reader.position.offset, text);
    location_length = static_cast<size_t>(p - text);
    p = append(p, ":unclosed ");
    const size_t length = std::min(what.size(), kLocatedTextLimit);
    std::memcpy(p, what.data(), length);
    p += length;
    *p++ = '\n';
    return p;
  });
  if (counts_toward_status(ReportKind::kUnclosedRegion, checker.settings.strict)) {
    ++checker.error_count;
  }
}

void report_string_brackets(Checker& checker, const Position& at, const Position* met) {
  if (!keep_report(checker)) return;
  const int64_t current = checker.reader.position.offset;
  size_t location_length = 0;
  write_report_line(checker, ReportKind::kStringBrackets, at, location_length, [&](char* text) {
    char* p = build_location(checker.file_label, true, at, current, text);
    location_length = static_cast<size_t>(p - text);
    p = append(p, ":in a string: ");
    p = append_quoted(p, at.delimiter);
    if (met != nullptr) {
      p = append(p, " closes ");
      p = append_quoted(p, met->delimiter);
      p = append(p, " at ");
      p = build_location({}, false, *met, current, p);
    } else {
      p = append(p, " closes nothing");
    }
    *p++ = '\n';
    return p;
  });
  if (counts_toward_status(ReportKind::kStringBrackets, checker.settings.strict)) {
    ++checker.error_count;
  }
}

void report_layout_hint(Checker& checker, const Position& line, const Position& opener,
                        bool should_close) {
  const int64_t current = checker.reader.position.offset;
  std::array<char, kCountedLineRoom> text;
  char* p = build_location(checker.file_label, true, line, current, text.data());
  const auto location_length = static_cast<size_t>(p - text.data());
  p = append(p, ":indentation: ");
  p = append_quoted(p, opener.delimiter);
  p = append(p, " at ");
  p = build_location({}, false, opener, current, p);
  p = should_close ? append(p, ": should close on this line\n")
                   : append(p, ": should not close on this line\n");
  const std::string_view line_text(text.data(), static_cast<size_t>(p - text.data()));
  if (checker.settings.json) {
    const JsonLocation cited{opener, current - opener.offset};
    write_json_report(*checker.report_stream, checker.file_label, ReportKind::kIndentation, false,
                      line_text, location_length, {line, current - line.offset}, &cited);
    return;
  }
  checker.report_stream->write(line_text);
}

void end_of_unit_report(Checker& checker, std::string_view label) {
  keep_reports_before(checker);
  const Settings& s = checker.settings;
  DelimiterStacks& stacks = checker.stacks;
  const uint16_t open = stacks.nesting_stack.count;
  if (open > 0) {
    const Position& at = checker.reader.position;
    write_report_line(
        checker, ReportKind::kUnclosed, at, checker.current_location.length, [&](char* text) {
          char* p = put_current_location(checker.current_location, checker.input_serial,
                                         checker.file_label, at, text);
          *p++ = ':';
          p += format_decimal(open, p);
          p = open > 1 ? append(p, " unclosed delimiters at end of ")
                       : append(p, " unclosed delimiter at end of ");
          std::memcpy(p, label.data(), label.size());
          p += label.size();
          *p++ = '\n';
          return p;
        });
  }
  if (s.pair_quotes && !s.ignore_backquote) report_unmatched(checker, stacks.backquote_stack, "`");
  if (!s.pair_quotes && !s.ignore_apostrophe)
    report_unmatched(checker, stacks.apostrophe_stack, "'");
  if (!s.pair_quotes && !s.ignore_backquote) report_unmatched(checker, stacks.backquote_stack, "`");
  if (!s.ignore_dollar) {
    report_unmatched(checker, stacks.inline_math_stack, "$");
    report_unmatched(checker, stacks.display_math_stack, "$$");
  }
  report_open_tex_formulas(checker);
  if (checker.toggles.in_code_fence) {
    report_unclosed_region(checker, checker.toggles.code_fence_start, "code block ```");
  }
  if (!s.ignore_double_quote) report_unmatched(checker, stacks.double_quote_stack, "\"");
  if (!s.ignore_angle) report_unmatched(checker, stacks.angle_stack, "<");
  if (!s.ignore_brace) report_unmatched(checker, stacks.brace_stack, "{");
  if (!s.ignore_paren) report_unmatched(checker, stacks.paren_stack, "(");
  if (!s.ignore_bracket) report_unmatched(checker, stacks.bracket_stack, "[");
  if (s.syntax && s.mode == Mode::kLisp) report_lisp_layout(checker);
  if (s.syntax && s.mode == Mode::kTeX) report_tex_layout(checker);
  reset_toggles(checker);
  clear_stacks(checker);
  checker.unit_start = {checker.reader.position, checker.error_count, false, {}};
}

void silence_current_line(Checker& checker) {
  LineReports& reports = checker.line_reports;
  const int64_t line = checker.reader.position.line;
  if (reports.input == checker.input_serial && reports.line == line &&
      checker.report_stream->take_back_to(reports.mark)) {
    checker.error_count = reports.errors_before;
  }
  reports.line = -1;
  reports.silenced_input = checker.input_serial;
  reports.silenced_line = line;
  // The openers of the line go too, but for the formulas, whose state
  // goes with them.
  DelimiterStacks& s = checker.stacks;
  for (DelimiterStack* stack :
       {&s.paren_stack, &s.bracket_stack, &s.brace_stack, &s.angle_stack, &s.apostrophe_stack,
        &s.backquote_stack, &s.double_quote_stack, &s.nesting_stack}) {
    while (stack->count != 0 && stack->entries[stack->count - 1].line == line &&
           stack->entries[stack->count - 1].delimiter != '$') {
      --stack->count;
    }
  }
}

void reset_toggles(Checker& checker) { checker.toggles = Toggles{}; }

void clear_stacks(Checker& checker) {
  DelimiterStacks& s = checker.stacks;
  for (DelimiterStack* stack : {&s.paren_stack, &s.bracket_stack, &s.brace_stack, &s.angle_stack,
                                &s.apostrophe_stack, &s.backquote_stack, &s.double_quote_stack,
                                &s.inline_math_stack, &s.display_math_stack, &s.nesting_stack}) {
    stack->count = 0;
  }
  s.entry_opener = -1;
}

namespace {

// Whether the pop of a closer of opener would fail: nothing of its kind
// is open, or, where openers nest, another is innermost.
bool pop_fails(const Checker& c, const DelimiterStack& own, int opener) {
  const DelimiterStack& nesting = c.stacks.nesting_stack;
  return own.count == 0 ||
         (c.settings.nested &&
          (nesting.count == 0 || nesting.entries[nesting.count - 1].delimiter != opener));
}

// An opener goes on its own stack first, then on the nesting stack; a
// closer pops in the same order, so for one character the own stack's
// diagnostic comes first.
template <DelimiterStack DelimiterStacks::*own, char opener, int kind>
void open_bracket(Checker& c) {
  // Outside entries the opener of an entry in parentheses counts, where
  // the nesting stack tells that an entry is open.
  if (is_text_outside_entries(c, kind) &&
      !(opener == '(' && c.settings.nested && opens_entry_here(c.reader))) {
    return;
  }
  push_delimiter_at(c, c.stacks.*own, c.reader.position, opener);
  push_delimiter_at(c, c.stacks.nesting_stack, c.reader.position, opener);
}

// The pops of a closer where one fails, which write the reports.
template <DelimiterStack DelimiterStacks::*own, char opener, int kind>
[[gnu::noinline]] void close_failing_bracket(Checker& c) {
  // Brackets that stand alone in TeX's brace groups fail the pop of their
  // closer, or of the brace after them, and are met there.
  if (scan_loop_takes_failed_closer(c, opener)) {
    if (kind == 2) {
      drop_tex_bracket_alone_in_braces(c);
    } else if (tex_closer_alone_in_braces(c) ||
               (kind == 0 && (tex_closes_label_in_body(c) || tex_closes_counter_label(c)))) {
      return;
    }
  }
  pop_delimiter_at(c, c.stacks.*own, c.reader.position, opener);
  pop_delimiter_at(c, c.stacks.nesting_stack, c.reader.position, opener);
}

template <DelimiterStack DelimiterStacks::*own, char opener, int kind>
void close_bracket(Checker& c) {
  if (is_text_outside_entries(c, kind)) return;
  DelimiterStack& own_stack = c.stacks.*own;
  if (pop_fails(c, own_stack, opener)) [[unlikely]] {
    close_failing_bracket<own, opener, kind>(c);
    return;
  }
  // An own stack holds its opener alone.
  --own_stack.count;
  if (c.settings.nested) --c.stacks.nesting_stack.count;
}

}  // namespace

namespace {

// opens_emoticon for the parenthesis read last, which looks ahead through
// the reader and gives back what it read.
[[gnu::noinline]] bool opens_emoticon_here(Checker& c) {
  Reader& reader = c.reader;
  Reader::Recent before;
  bool from_start = false;
  if (!reader.bytes_before_last(before, from_start)) return false;
  std::array<int, 2> read;
  size_t count = 0;
  const auto next = [&reader, &read, &count](int k) {
    while (count < static_cast<size_t>(k)) read[count++] = reader.get_char();
    return read[static_cast<size_t>(k) - 1];
  };
  const uint8_t* const opener = before.bytes.data() + before.length;
  const bool text = opens_emoticon(before.bytes.data(), opener, from_start, next) == 1;
  while (count > 0) reader.unget_char(read[--count]);
  return text;
}

}  // namespace

void on_open_paren(Checker& c) {
  if (c.rules.emoticon_opener == '(' && may_end_emoticon_face(c.reader.prev_char) &&
      opens_emoticon_here(c)) {
    return;
  }
  open_bracket<&DelimiterStacks::paren_stack, '(', 0>(c);
}
void on_open_bracket(Checker& c) { open_bracket<&DelimiterStacks::bracket_stack, '[', 1>(c); }
void on_open_brace(Checker& c) { open_bracket<&DelimiterStacks::brace_stack, '{', 2>(c); }
void on_open_angle(Checker& c) { open_bracket<&DelimiterStacks::angle_stack, '<', 3>(c); }
namespace {

[[gnu::noinline]] bool closes_as_text_here(Checker& c) {
  if (!may_close_as_text(c)) return false;
  Reader::Recent before;
  bool from_start = false;
  return c.reader.bytes_before_last(before, from_start) &&
         closes_as_text_after(c, before, from_start);
}

}  // namespace

void on_close_paren(Checker& c) {
  if (c.settings.syntax && c.stacks.paren_stack.count == 0 && closes_as_text_here(c)) return;
  close_bracket<&DelimiterStacks::paren_stack, '(', 0>(c);
}
void on_close_bracket(Checker& c) { close_bracket<&DelimiterStacks::bracket_stack, '[', 1>(c); }
void on_close_brace(Checker& c) { close_bracket<&DelimiterStacks::brace_stack, '{', 2>(c); }
void on_close_angle(Checker& c) { close_bracket<&DelimiterStacks::angle_stack, '<', 3>(c); }

}  // namespace pairscan
