// Delimiter stacks: the openers still open in the current unit, the
// diagnostics of every push and pop, the location text that starts every
// report line, the end-of-unit report, and the bracket-pair handlers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "json_report.hpp"
#include "output.hpp"
#include "reader.hpp"
#include "records.hpp"

namespace pairscan {

class Checker;
class OutputStream;

struct DelimiterStack {
  static constexpr uint16_t kCapacity = 1023;
  std::array<Position, kCapacity> entries;  // entry 0 is the oldest opener
  uint16_t count = 0;
};

struct DelimiterStacks {
  DelimiterStack paren_stack;
  DelimiterStack bracket_stack;
  DelimiterStack brace_stack;
  DelimiterStack angle_stack;
  DelimiterStack apostrophe_stack;
  DelimiterStack backquote_stack;
  DelimiterStack double_quote_stack;
  DelimiterStack inline_math_stack;
  DelimiterStack display_math_stack;
  // Openers of every kind together, so that interleaving across kinds
  // shows; in use only while the setting nested is on.
  DelimiterStack nesting_stack;
  // The offset of the opener of the BibTeX entry open, where the first of
  // the openers that say whether one is open opens one (an at sign and an
  // entry type stand before it); -1 where none does.
  int64_t entry_opener = -1;
};

// A formula that -syntax reads in TeX, opened by "\(", "\[" or a math
// environment: where it began, and what opened it for its report.
struct TeXFormula {
  bool open = false;
  uint8_t opener_length = 0;
  std::array<char, 38> opener_text{};  // "\(", "\[" or "environment equation*"
  Position start{};
  std::string_view opener() const { return {opener_text.data(), opener_length}; }
};

// The body of a TeX definition being read ("\def\x#1{body}"): the index
// that its opening brace takes on the brace stack, and that brace's offset;
// -1 where no definition was seen. The body is open while that entry is.
struct TeXDefinitionBody {
  uint16_t index = 0;
  int64_t offset = -1;
  int64_t line = 0;
  // An environment's: its end code is a second body, the group that opens
  // at the same depth after the begin code.
  bool has_end_code = false;
  // The closing brace that found no brace open, whose nesting pop that
  // follows may fail too: it closes no body.
  int64_t unpaired_brace_offset = -1;
};

// The run of docstrip guard lines ("%<class>code") last read: the line of
// the last one and the guard of the first, whose code is read; lines of
// other guards in the run are alternatives to it. A run may begin where a
// block ends ("%</dtx>"), with the block's guard.
struct DocstripRun {
  static constexpr size_t kRoom = 32;
  int64_t last_line = -1;
  int64_t block_start = 0;  // the offset of the last "%<*name>"
  uint8_t guard_length = 0;
  std::array<char, kRoom> guard{};
};

// Run-state flags, cleared at every unit boundary.
// A list label ("1)", "3b)", "c)", "iv)") as far as the labels after it
// go on from it: its number (-1 for none), its letter (0 for none) and
// the value of its roman number (0 for none), upper case or not.
struct ListLabel {
  int16_t number = -1;
  uint8_t letter = 0;
  uint8_t roman = 0;
  bool roman_upper = false;
};

struct Toggles {
  bool in_math = false;            // an odd number of "$" seen
  bool in_bibtex_string = false;   // a double-quoted BibTeX string is open
  bool math_pair_pending = false;  // this "$" is the first of a "$$"
  // Text may stand in a displayed formula, and an inline one in that text.
  TeXFormula tex_inline_formula;
  TeXFormula tex_display_formula;
  // Nroff under -syntax: the brackets "(", "[" and "{" shown after a
  // printed backslash ("\e(") that wait for a closer shown so.
  std::array<uint16_t, 3> shown_openers{};
  // The Texinfo blocks of code (@example and its kind) open, in which
  // apostrophes and backquotes are characters of the code.
  uint16_t texinfo_code_blocks = 0;
  // TeX under -syntax: the definition whose body is being read, and the
  // docstrip guards.
  TeXDefinitionBody tex_definition;
  DocstripRun docstrip_run;
  // Prose under -syntax: a fenced block of code is open, where it began.
  bool in_code_fence = false;
  Position code_fence_start{};
  // Under -syntax: the list labels read last in the unit, numbered ones
  // and lettered ones apart, as a list in a list has the other kind.
  std::array<ListLabel, 2> last_labels{};
  // BibTeX under -syntax: the head of the entry begun last outside entries
  // stands in a comment ("%@book{k,"), and its closing brace, which BibTeX
  // reads as the entry's, may follow outside comments.
  bool entry_head_commented = false;
};

inline bool tex_formula_open(const Toggles& toggles) {
  return toggles.tex_inline_formula.open || toggles.tex_display_formula.open;
}
// Whether a quote character stands in a formula, where it is a prime.
inline bool in_formula(const Toggles& toggles) {
  return toggles.in_math || tex_formula_open(toggles);
}

// The bare stack operations. push_position returns false, changing
// nothing, when the stack is full; pop_position returns the entry it
// removed from the top, or nullptr when the stack was empty. A removed
// entry keeps its data until the next push, for the report.
inline bool push_position(DelimiterStack& stack, const Position& at, int delimiter) {
  if (stack.count >= DelimiterStack::kCapacity) return false;
  // Field by field: the fields of at have just been written one by one,
  // and a wider copy straddling them would wait for the stores to retire.
  Position& entry = stack.entries[stack.count++];
  entry.offset = at.offset;
  entry.column = at.column;
  entry.line = at.line;
  entry.delimiter = static_cast<int16_t>(delimiter);
  return true;
}

inline const Position* pop_position(DelimiterStack& stack) {
  return stack.count == 0 ? nullptr : &stack.entries[--stack.count];
}

// The counted diagnostics of pushes and pops, at the current position.
[[gnu::noinline]] void report_overflow(Checker& checker);
[[gnu::noinline]] void report_underflow(Checker& checker, int expected);
[[gnu::noinline]] void report_mismatch(Checker& checker, const Position& top, int expected);
// The diagnostic of a pop at at that removed top (nullptr: the stack was
// empty) where expected was wanted.
[[gnu::noinline]] void report_failed_pop(Checker& checker, const Position& at, const Position* top,
                                         int expected);

// The diagnostic of a push at at onto a full stack, which drops the
// opener.
[[gnu::noinline]] void report_push_overflow(Checker& checker, const Position& at);

// The same at the reader's current position.
void push_delimiter(Checker& checker, DelimiterStack& stack, int delimiter);
void pop_delimiter(Checker& checker, DelimiterStack& stack, int expected);
// Reports and drops what the nesting stack holds above depth, then ends
// math mode: the formulas still open are listed and dropped.
void unwind_nesting(Checker& checker, uint16_t depth);
// Whether unwind_nesting at depth has more to do than to clear the toggles.
inline bool nesting_to_unwind(const DelimiterStacks& stacks, uint16_t depth) {
  return stacks.nesting_stack.count > depth || stacks.inline_math_stack.count != 0 ||
         stacks.display_math_stack.count != 0;
}
void report_unmatched(Checker& checker, const DelimiterStack& stack, std::string_view label);
// A region (a string, a comment, verbatim text) that began at start and is
// still open at the end of its unit: "unclosed " and what (at most
// kLocatedTextLimit bytes), at start.
void report_unclosed_region(Checker& checker, const Position& start, std::string_view what);
// In the text of a string that ends at the current character, the closer
// at at does not pair: it meets the opener met, of the other kind, or none
// (met is nullptr).
void report_string_brackets(Checker& checker, const Position& at, const Position* met);
// Where the indentation shows a form to close: on the line whose first
// code character is at line, the opener should close (should_close) or
// should not.
void report_layout_hint(Checker& checker, const Position& line, const Position& opener,
                        bool should_close);
void end_of_unit_report(Checker& checker, std::string_view label);
void reset_toggles(Checker& checker);
void clear_stacks(Checker& checker);

// Room for the longest location text: a label of 1024 characters, four
// numbers and their separators.
using LocationText = std::array<char, 1024 + 4 * 24>;

// The text of the current location, kept while the input and offset stay.
struct CurrentLocation {
  uint64_t input = 0;
  int64_t offset = -1;
  size_t label_length = 0;  // with its colon
  size_t length = 0;
  LocationText text;
};

// The reports written about the current line, which a suppression comment
// later on the line takes back, and the line whose reports are dropped.
struct LineReports {
  uint64_t input = 0;
  int64_t line = -1;  // -1: none since the last report of another kind
  OutputStream::Mark mark{};
  int64_t errors_before = 0;
  uint64_t silenced_input = 0;
  int64_t silenced_line = -1;
};
// Takes back the reports written about the current line, where they are
// still in the report stream's buffer, with their count; those to come
// about the line are dropped.
void silence_current_line(Checker& checker);

// Room for the line of a counted diagnostic.
constexpr size_t kCountedLineRoom = 2 * sizeof(LocationText) + 128;
// Builds the line of a counted diagnostic at out (room for
// kCountedLineRoom) and returns where it ends: at is the character
// reported on, of the input numbered serial and labelled label; top the
// entry that a failed pop removed (for a mismatch), expected the opener
// wanted. cache keeps the location text of the last character reported
// on.
char* build_counted_line(CountedKind kind, int expected, const Position& at, const Position& top,
                         CurrentLocation& cache, uint64_t serial, std::string_view label,
                         char* out);

// Builds a line of the location text of at and then text (at most
// kLocatedTextLimit bytes) at out (room for kCountedLineRoom), and returns
// where it ends.
char* build_located_line(std::string_view text, const Position& at, CurrentLocation& cache,
                         uint64_t serial, std::string_view label, char* out);
// Writes such a line, of the kind given, for the current position.
void report_located(Checker& checker, ReportKind kind, std::string_view text);
// The warning that a character given back was lost.
void report_pushback_overflow(Checker& checker);

// Writes the location text label:line:column:offset of source, followed by
// :.-distance when source lies before the current character.
void format_location(Checker& checker, OutputStream& out, const Position& source, bool with_file);
// The current position, with the file label.
void format_current_location(Checker& checker, OutputStream& out);

void on_open_paren(Checker& checker);
void on_open_bracket(Checker& checker);
void on_open_brace(Checker& checker);
void on_open_angle(Checker& checker);
void on_close_paren(Checker& checker);
void on_close_bracket(Checker& checker);
void on_close_brace(Checker& checker);
void on_close_angle(Checker& checker);

}  // namespace pairscan
