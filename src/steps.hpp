// The pushes and pops with their reports, and the steps of the quote and
// at-sign handlers after their look ahead, as inline code: the handlers
// take them one character at a time, and the fast path compiles them into
// its loop for the characters it meets in place. Each rule is written once
// and costs no call where it is hot.
#pragma once

#include <string_view>

#include "bibtex_syntax.hpp"
#include "char_class.hpp"
#include "checker.hpp"
#include "handlers.hpp"
#include "nroff_syntax.hpp"
#include "syntax.hpp"
#include "tex_syntax.hpp"
#include "texinfo_syntax.hpp"

namespace pairscan {

// Push and pop for the character at the position at, which the reader has
// delivered but whose position it may not hold yet (the fast path works
// ahead of it); a diagnostic moves the reader's position there first. Both
// do nothing on the nesting stack while nested is off.
[[gnu::always_inline]] inline void push_delimiter_at(Checker& checker, DelimiterStack& stack,
                                                     const Position& at, int delimiter) {
  if (&stack == &checker.stacks.nesting_stack && !checker.settings.nested) return;
  if (!push_position(stack, at, delimiter)) report_push_overflow(checker, at);
}

[[gnu::always_inline]] inline void pop_delimiter_at(Checker& checker, DelimiterStack& stack,
                                                    const Position& at, int expected) {
  if (&stack == &checker.stacks.nesting_stack && !checker.settings.nested) return;
  const Position* top = pop_position(stack);
  if (top == nullptr || top->delimiter != expected) report_failed_pop(checker, at, top, expected);
}

// unwind_nesting for the character at at, where the reader must stand for
// the distances of what it reports.
[[gnu::always_inline]] inline void unwind_nesting_at(Checker& checker, const Position& at,
                                                     uint16_t depth) {
  if (!nesting_to_unwind(checker.stacks, depth) && !tex_formula_open(checker.toggles)) {
    checker.toggles = Toggles{};
    return;
  }
  Position& position = checker.reader.position;
  position.offset = at.offset;
  position.column = at.column;
  position.line = at.line;
  unwind_nesting(checker, depth);
}

// The openers that say whether a BibTeX entry is open: those on the
// nesting stack, or where openers do not nest, those of the kind that
// delimits entries (InputRules::entry_kind, which is set).
[[gnu::always_inline]] inline const DelimiterStack& entry_openers(const Checker& checker) {
  const DelimiterStacks& s = checker.stacks;
  if (checker.settings.nested) return s.nesting_stack;
  const DelimiterStack* const brackets[] = {&s.paren_stack, &s.bracket_stack, &s.brace_stack,
                                            &s.angle_stack};
  return *brackets[checker.rules.entry_kind];
}

// Whether a delimiter of the bracket kind given (0 to 3, as in
// InputRules; -1 for a quote) is text where it stands: outside every
// BibTeX entry, where only the brackets that delimit entries count.
[[gnu::always_inline]] inline bool is_text_outside_entries(const Checker& checker, int kind) {
  const int entry_kind = checker.rules.entry_kind;
  return entry_kind >= 0 && kind != entry_kind && entry_openers(checker).count == 0;
}

// How many of the openers that say whether an entry is open are open, where
// the first of them opens an entry (see DelimiterStacks::entry_opener) with
// the bracket kind that delimits entries (not with parentheses, say); 0
// where it does not.
[[gnu::always_inline]] inline uint16_t delimited_entry_depth(const Checker& checker) {
  const DelimiterStack& openers = entry_openers(checker);
  if (openers.count == 0 || openers.entries[0].offset != checker.stacks.entry_opener) return 0;
  return openers.count;
}

// Where an opener of the kind that delimits entries is pushed with no entry
// open: whether it opens one, as follows (1 or 0) tells (see
// follows_entry_type).
[[gnu::always_inline]] inline void note_entry_opener(Checker& checker, const Position& at,
                                                     int follows) {
  checker.stacks.entry_opener = follows == 1 ? at.offset : -1;
  if (follows == 1) checker.toggles.entry_head_commented = false;
}

// Whether word follows the byte before next(1), in any case and with no
// letter after it: 1 or 0, or kNotKnownHere where next cannot tell.
template <typename Lookahead>
[[gnu::always_inline]] inline int word_follows(std::string_view word, Lookahead&& next) {
  for (size_t k = 0; k < word.size(); ++k) {
    const int c = next(static_cast<int>(k) + 1);
    if (c == kNotKnownHere) return kNotKnownHere;
    if (!is_letter(c) || (c | 0x20) != (word[k] | 0x20)) return 0;
  }
  const int after = next(static_cast<int>(word.size()) + 1);
  if (after == kNotKnownHere) return kNotKnownHere;
  return is_letter(after) ? 0 : 1;
}

// Whether the scan loop has work after an at sign that the fast path would
// take in place, next(1) the byte after it: 1 or 0, or kNotKnownHere.
template <typename Lookahead>
[[gnu::always_inline]] inline int at_sign_has_work(AtSignWork work, Lookahead&& next) {
  switch (work) {
    case AtSignWork::kNone:
      return 0;
    case AtSignWork::kBibTeXComment:
      return word_follows("comment", next);
    case AtSignWork::kTexinfoCommand:
      return texinfo_command_has_work(next);
    case AtSignWork::kScribeCommand:
      return scribe_command_has_work(next);
  }
  return 0;
}

// Prose's angle brackets, as in <name@example.org> or <br>: "<" opens
// only before a letter, "/", "!" or "?", and ">" closes only a "<" that is
// the innermost opener. Arrows, comparisons, redirections and quoted lines
// are text.
[[gnu::always_inline]] inline bool prose_angle_opens(int next) {
  return is_letter(next) || next == '/' || next == '!' || next == '?';
}
[[gnu::always_inline]] inline bool prose_angle_closes(const Checker& checker) {
  const DelimiterStacks& stacks = checker.stacks;
  const DelimiterStack& nesting = stacks.nesting_stack;
  return checker.settings.nested
             ? nesting.count != 0 && nesting.entries[nesting.count - 1].delimiter == '<'
             : stacks.angle_stack.count != 0;
}

// What line_start_has_work says where the scan loop's work is to pass over
// the rest of the line, up to its line feed, as over a line comment.
constexpr int kSkipsLine = 2;

// Whether the scan loop has work at a byte of the action kLineStart that
// begins a line, next(1) the byte after it: 1 or 0, kSkipsLine, or
// kNotKnownHere.
template <typename Lookahead>
[[gnu::always_inline]] inline int line_start_has_work(LineStartWork work, Lookahead&& next) {
  switch (work) {
    case LineStartWork::kAll:
      return 1;
    case LineStartWork::kNroffRequest: {
      const NroffRequest request = nroff_request(next);
      if (request == NroffRequest::kNotKnown) return kNotKnownHere;
      // The text of an "el" is the branch not taken.
      if (request == NroffRequest::kElse) return kSkipsLine;
      return request == NroffRequest::kText ? 0 : 1;
    }
  }
  return 1;
}

// Whether quotes go on the nesting stack: where openers nest, but in
// BibTeX under -syntax. Its field values hold TeX, whose quotation marks
// are characters that braces do not group, as in "{``Molecular}
// Structures''": there they balance on their own stack, and one left open
// is found where the next entry begins.
[[gnu::always_inline]] inline bool quotes_nest(const Settings& s) {
  return s.nested && !(s.syntax && s.mode == Mode::kBibTeX);
}

// Whether an apostrophe would close the quotation opened last, which is
// the innermost opener where quotes nest.
[[gnu::always_inline]] inline bool quotation_open(const Checker& checker) {
  const DelimiterStacks& stacks = checker.stacks;
  const DelimiterStack& nesting = stacks.nesting_stack;
  if (checker.settings.pair_quotes) {
    if (quotes_nest(checker.settings)) {
      return nesting.count != 0 && nesting.entries[nesting.count - 1].delimiter == '`';
    }
    return stacks.backquote_stack.count != 0;
  }
  if (quotes_nest(checker.settings)) {
    return nesting.count != 0 && nesting.entries[nesting.count - 1].delimiter == '\'';
  }
  return stacks.apostrophe_stack.count % 2 == 1;
}

// Whether a possessive's apostrophe may follow the character: one that
// closes a group, a quotation of code or markup around a word. A double
// quote may open a quotation as well, and is taken before "s" alone.
[[gnu::always_inline]] inline bool ends_a_word_group(int c) {
  return c == ')' || c == ']' || c == '}' || c == '>' || c == '`' || c == '*' || c == '_';
}

// Whether prose's quotation rules hold: under -syntax, with no language.
[[gnu::always_inline]] inline bool prose_quotes(const Settings& s) {
  return s.syntax && s.mode == Mode::kNone && !s.pair_quotes;
}

// Whether a quote in prose would close the quotation a backquote opened:
// it is the innermost one where openers nest.
[[gnu::always_inline]] inline bool prose_backquote_open(const Checker& checker) {
  const DelimiterStack& nesting = checker.stacks.nesting_stack;
  return checker.settings.nested
             ? nesting.count != 0 && nesting.entries[nesting.count - 1].delimiter == '`'
             : checker.stacks.backquote_stack.count != 0;
}

// In prose a quotation that a backquote opened closes with a backquote (as
// code does in Markdown) or with an apostrophe (as in `this'); true when
// the quote at at closed one. Right after the backquote it closes only
// at_once: the second backquote of a pair that opens, as in ``this'',
// opens too, and so does an apostrophe before a word in code
// (`'latex x'`), while "`' pair" names the two.
[[gnu::always_inline]] inline bool closes_prose_backquote(Checker& checker, const Position& at,
                                                          bool at_once) {
  DelimiterStacks& stacks = checker.stacks;
  const DelimiterStack& own = stacks.backquote_stack;
  const bool open = prose_backquote_open(checker);
  if (!open || (!at_once && own.count != 0 && own.entries[own.count - 1].offset == at.offset - 1)) {
    return false;
  }
  pop_delimiter_at(checker, stacks.nesting_stack, at, '`');
  pop_delimiter_at(checker, stacks.backquote_stack, at, '`');
  return true;
}

// Whether the byte before an opening parenthesis may end the eyes or the
// nose of an emoticon (see opens_emoticon).
[[gnu::always_inline]] inline bool may_end_emoticon_face(int before) {
  return before == '-' || before == ':' || before == ';';
}

// Whether the opening parenthesis after the bytes from begin up to opener
// ends an emoticon in prose (":-(", ";-(", ":("): eyes after white space or
// the start of a line (begin_starts_line says whether one starts at begin),
// a nose at most, and after it white space, the end of the input, or a
// mark of punctuation before them; next(1) is the byte after it. Pathspec
// magic (":(glob)") and code ("$((a);(b))") are no emoticons. 1 or 0, or
// kNotKnownHere.
template <typename Lookahead>
[[gnu::always_inline]] inline int opens_emoticon(const uint8_t* begin, const uint8_t* opener,
                                                 bool begin_starts_line, Lookahead&& next) {
  const uint8_t* p = opener;
  if (p != begin && p[-1] == '-') --p;
  if (p == begin || (p[-1] != ':' && p[-1] != ';')) return 0;
  --p;
  if (p == begin ? !begin_starts_line : !is_white(p[-1])) return 0;
  int k = 1;
  int c = next(k);
  if (c == '.' || c == ',' || c == ';' || c == '!' || c == '?') c = next(++k);
  if (c == kNotKnownHere) return kNotKnownHere;
  return c == kEndOfInput || is_white(c) ? 1 : 0;
}

// Whether, under -syntax, a closing parenthesis may be text: where no
// parenthesis is open, outside Lisp, which has no such text outside its
// comments and strings: there "  t)" ends a form.
[[gnu::always_inline]] inline bool may_close_as_text(const Checker& checker) {
  return checker.settings.syntax && checker.settings.mode != Mode::kLisp &&
         checker.stacks.paren_stack.count == 0;
}

// Whether a closing parenthesis that may be text, after the bytes before
// (from_start: all there are), is: it ends an emoticon, or a list label
// where nothing else is open either (see is_list_label), or in BibTeX one
// that begins a field value (see closes_field_label).
[[gnu::always_inline]] inline bool closes_as_text_after(Checker& checker,
                                                        const Reader::Recent& before,
                                                        bool from_start) {
  const uint8_t* const closer = before.bytes.data() + before.length;
  if (is_emoticon(before.bytes.data(), closer)) return true;
  if (checker.settings.mode == Mode::kBibTeX &&
      closes_field_label(checker, before.bytes.data(), closer)) {
    return true;
  }
  if (checker.stacks.nesting_stack.count != 0) return false;
  return checker.settings.mode == Mode::kNroff
             ? is_nroff_list_label(before.bytes.data(), closer, from_start)
             : is_list_label(before.bytes.data(), closer, from_start, checker.toggles.last_labels);
}

// The same for the closing parenthesis at index of the reader's block.
[[gnu::always_inline]] inline bool closes_as_text(Checker& checker, const Reader& reader,
                                                  size_t index) {
  if (!may_close_as_text(checker)) return false;
  Reader::Recent before;
  const bool from_start = reader.bytes_before(index, before);
  return closes_as_text_after(checker, before, from_start);
}

// Whether the closer of opener, whose pop fails, is the scan loop's: in
// TeX under -syntax it may end a bracket that stands alone in braces
// (see tex_closer_alone_in_braces, which looks ahead), where a closing
// brace finds a bracket innermost, or a closing bracket a brace, and a
// closing parenthesis with nothing open may end a counter's label (see
// tex_closes_counter_label).
[[gnu::always_inline]] inline bool scan_loop_takes_failed_closer(const Checker& checker,
                                                                 int opener) {
  const Settings& s = checker.settings;
  if (!s.syntax || s.mode != Mode::kTeX || opener == '<') return false;
  // Without the nesting check a closing brace fails nothing that a
  // bracket opened.
  if (!s.nested) return opener != '{';
  const DelimiterStack& nesting = checker.stacks.nesting_stack;
  if (nesting.count == 0) return opener == '(';
  const int top = nesting.entries[nesting.count - 1].delimiter;
  return opener == '{' ? top == '(' || top == '[' : top == '{';
}

// A quote is its own closer: the parity of its stack says whether it opens,
// unless pair_quotes makes "`" the opener and "'" the closer. On every step
// that touches both, the nesting stack comes first. Each step is for the
// character at at, with the character before it.
[[gnu::always_inline]] inline void apostrophe_step(Checker& checker, const Position& at, int before,
                                                   bool opens_code_word = false) {
  const Settings& s = checker.settings;
  DelimiterStacks& stacks = checker.stacks;
  if (is_text_outside_entries(checker, -1)) return;
  // The quote operator of Lisp.
  if (s.mode == Mode::kLisp && lisp_quote_operator_after(before)) return;
  // A prime in a formula; a character of prose's fenced code.
  if (in_formula(checker.toggles) || checker.toggles.in_code_fence) return;
  if (prose_quotes(s) && closes_prose_backquote(checker, at, !opens_code_word)) return;
  // A possessive: after a letter or a digit (the 1990's), or after what
  // ends a word's group, quotation of code or markup (statfs(2)'s,
  // `code`' style, *bold*'s), closing no quotation.
  if (s.syntax && (is_letter(before) || is_digit(before) || ends_a_word_group(before)) &&
      !quotation_open(checker)) {
    return;
  }
  // Texinfo writes straight quotes too ('like this'), where no backquote
  // opened a quotation; in its blocks of code a quote is a character.
  if (s.syntax && s.mode == Mode::kTeXinfo &&
      (!quotation_open(checker) || checker.toggles.texinfo_code_blocks != 0)) {
    return;
  }
  const bool nest = quotes_nest(s);
  if (s.pair_quotes) {
    if (nest) pop_delimiter_at(checker, stacks.nesting_stack, at, '`');
    pop_delimiter_at(checker, stacks.backquote_stack, at, '`');
  } else if (stacks.apostrophe_stack.count % 2 == 1) {
    if (nest) pop_delimiter_at(checker, stacks.nesting_stack, at, '\'');
    pop_delimiter_at(checker, stacks.apostrophe_stack, at, '\'');
  } else {
    if (nest) push_delimiter_at(checker, stacks.nesting_stack, at, '\'');
    push_delimiter_at(checker, stacks.apostrophe_stack, at, '\'');
  }
}

// The whole apostrophe rule, its word tests through next (see
// apostrophe_in_word) included; false, having done nothing, where next
// cannot tell.
template <typename Lookahead>
[[gnu::always_inline]] inline bool apostrophe_rule(Checker& checker, const Position& at, int before,
                                                   Lookahead&& next) {
  if (checker.settings.syntax && reads_tex(checker.settings.mode)) {
    // TeX's apostrophe never opens a quotation: one that closes none is
    // text ('straight quotes', the Lua and shell code of macro files).
    if (checker.settings.pair_quotes && !quotation_open(checker)) return true;
    const int text = tex_quote_is_text(before, next);
    if (text == kNotKnownHere) return false;
    if (text == 1) return true;
  }
  // Under -syntax the apostrophes of words are never quotes, nor is the
  // possessive "s" after a quotation or a group ("GNU"'s, statfs(2)'s).
  if (checker.settings.syntax && (before == '"' || ends_a_word_group(before))) {
    const int first = next(1);
    if (first == kNotKnownHere) return false;
    if (first == 's') {
      const int second = next(2);
      if (second == kNotKnownHere) return false;
      if (!is_letter(second)) return true;
    }
  }
  if (checker.settings.no_quote_check || checker.settings.syntax) {
    const int in_word = apostrophe_in_word(before, next);
    if (in_word == kNotKnownHere) return false;
    if (in_word == 1) return true;
  }
  // Right after a backquote, before a word: an apostrophe in code.
  bool opens_code_word = false;
  if (before == '`' && prose_quotes(checker.settings)) {
    const int first = next(1);
    if (first == kNotKnownHere) return false;
    opens_code_word = is_letter(first) || is_digit(first);
  }
  apostrophe_step(checker, at, before, opens_code_word);
  return true;
}

[[gnu::always_inline]] inline void backquote_step(Checker& checker, const Position& at,
                                                  int before) {
  DelimiterStacks& stacks = checker.stacks;
  if (in_formula(checker.toggles) || checker.toggles.texinfo_code_blocks != 0 ||
      is_text_outside_entries(checker, -1)) {
    return;
  }
  // TeX's inverted question and exclamation marks.
  if (checker.settings.mode == Mode::kTeX && (before == '?' || before == '!')) return;
  if (prose_quotes(checker.settings)) {
    if (!closes_prose_backquote(checker, at, false)) {
      push_delimiter_at(checker, stacks.nesting_stack, at, '`');
      push_delimiter_at(checker, stacks.backquote_stack, at, '`');
    }
    return;
  }
  // Even a backquote that closes by parity goes on the nesting stack; under
  // pair_quotes the apostrophe that closes the quotation pops it.
  if (quotes_nest(checker.settings)) push_delimiter_at(checker, stacks.nesting_stack, at, '`');
  if (checker.settings.pair_quotes || stacks.backquote_stack.count % 2 == 0) {
    push_delimiter_at(checker, stacks.backquote_stack, at, '`');
  } else {
    pop_delimiter_at(checker, stacks.backquote_stack, at, '`');
  }
}

[[gnu::always_inline]] inline void double_quote_step(Checker& checker, const Position& at) {
  DelimiterStacks& stacks = checker.stacks;
  Toggles& toggles = checker.toggles;
  if (is_text_outside_entries(checker, -1)) return;
  // A BibTeX string stands outside all braces or directly inside an
  // entry's; in a nested brace group a double quote is text, and under
  // -syntax no delimiter at all (babel's "u, TeX's own quotes).
  if (checker.settings.mode == Mode::kBibTeX && checker.settings.syntax &&
      stacks.brace_stack.count >= 2) {
    return;
  }
  if (checker.settings.mode == Mode::kBibTeX && stacks.brace_stack.count < 2) {
    if (toggles.in_bibtex_string) {
      pop_delimiter_at(checker, stacks.nesting_stack, at, '"');
    } else {
      push_delimiter_at(checker, stacks.nesting_stack, at, '"');
    }
    toggles.in_bibtex_string = !toggles.in_bibtex_string;
    // What the string left open is reported where it ends.
    if (!toggles.in_bibtex_string) unwind_nesting_at(checker, at, 1);
  }
  if (stacks.double_quote_stack.count % 2 == 0) {
    push_delimiter_at(checker, stacks.double_quote_stack, at, '"');
  } else {
    pop_delimiter_at(checker, stacks.double_quote_stack, at, '"');
  }
}

[[gnu::always_inline]] inline void at_sign_step(Checker& checker, const Position& at) {
  // In BibTeX an at sign in column 1 starts an entry: whatever the previous
  // entry left open on the nesting stack is reported and dropped there.
  // Tabs before it at the start of its line take no width; where tabs take
  // a column, the at sign after them starts an entry all the same.
  if (checker.settings.mode == Mode::kBibTeX &&
      at.column <= 1 + checker.reader.leading_tab_columns()) {
    unwind_nesting_at(checker, at, 0);
    // So are the quotations it left open, where they balance apart.
    DelimiterStack& quotes = checker.stacks.backquote_stack;
    if (checker.settings.syntax && quotes.count != 0) {
      Position& position = checker.reader.position;
      position.offset = at.offset;
      position.column = at.column;
      position.line = at.line;
      report_unmatched(checker, quotes, "`");
      quotes.count = 0;
    }
  }
}

}  // namespace pairscan
