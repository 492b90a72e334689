// What -syntax reads in TeX, and in the TeX of BibTeX's field values:
// comments, verbatim text, the arguments of \verb, \lstinline, \url and
// \path, the formulas of "\(", "\[" and the math environments, character
// codes, and the quote characters that are no quotation marks.
#pragma once

#include <string_view>

#include "char_class.hpp"
#include "handlers.hpp"
#include "position.hpp"
#include "settings.hpp"

namespace pairscan {

class Checker;

// A backquote that makes a character code, or that is a whole argument,
// is no quotation mark; any other is one.
void on_tex_backquote(Checker& checker);
// Its look (see ByteLook), which reads as it does: no work where the
// backquote is no quotation mark, resume past the code it reads; or only
// its step (kStepAtByte), tex_backquote_step.
int tex_backquote_look(const Checker& checker, const uint8_t* data, size_t at, size_t end,
                       int before, size_t& resume);
void tex_backquote_step(Checker& checker, const Position& at, int before);
// A dollar sign that is a whole argument is no math shift.
void on_tex_dollar(Checker& checker);

// A bracket that stands alone in a brace group, but for a few signs, is
// text: "{[}", "\bibpunct{(}{)}", listings' "escapeinside={(*@}{@*)}".
// Any other is a delimiter. Such a bracket could only fail, the brace
// after an opener or the brace before a closer being there to pair, so
// the rule is met where a closer's pop would fail, the reader at the
// closer. Whether the closing parenthesis or bracket just read is one:
[[gnu::noinline]] bool tex_closer_alone_in_braces(Checker& checker);
// Whether the closing parenthesis just read, with none open, ends a label
// that ends its group in a definition's body: right after a control word,
// a parameter or a group, and right before the closing brace, where a
// brace of the body is the innermost opener
// ("\renewcommand\labelenumii{\theenumii)}").
[[gnu::noinline]] bool tex_closes_label_in_body(Checker& checker);
// Whether the closing parenthesis just read, with none open to close,
// ends a label of enumitem's, right after the starred form of a counter's
// representation that only its keys take ("label=\alph*)",
// "label={\arabic*)}").
[[gnu::noinline]] bool tex_closes_counter_label(Checker& checker);
// Before the pops of a closing brace: drops the bracket that it finds
// innermost, where the brace group holds that bracket alone.
[[gnu::noinline]] void drop_tex_bracket_alone_in_braces(Checker& checker);

// After a backslash and the control words that change how what follows
// them is read (the reader stands after the word; backslash is where it
// began): \begin (which also reads the options of enumerate that give its
// labels a closing parenthesis of their own, "[label=\alph*)]"), \end,
// \verb, \lstinline, \url, \path, \regexp (whose argument biblatex hands
// on as a string: "\regexp{^(.+)$}"), and \@ifnextchar, \kernel@ifnextchar,
// \ifnextchar and \@let@token, whose argument is a token. A longer word
// that begins with one of them is left as it was.
void on_tex_begin(Checker& checker, const Position& backslash);
void on_tex_end(Checker& checker, const Position& backslash);
// Whether on_tex_begin and on_tex_end have work at the bytes after the
// word, from index from of data up to end (see WordLook): an environment
// whose body is verbatim text or a formula begins, or the display formula
// open ends; where not, resume is past the environment's name, where it
// is taken.
int tex_begin_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                   size_t& resume);
int tex_end_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                 size_t& resume);
void on_tex_verb(Checker& checker, const Position& backslash);
void on_tex_lstinline(Checker& checker, const Position& backslash);
void on_tex_url(Checker& checker, const Position& backslash);
void on_tex_path(Checker& checker, const Position& backslash);
void on_tex_regexp(Checker& checker, const Position& backslash);
void on_tex_token_test(Checker& checker, const Position& backslash);

// Definitions, read as TeX reads them: it runs nothing of a body but
// keeps its tokens, so a formula, \verb or a verbatim environment does not
// begin there, and the brackets of a body need not pair within it (the
// two halves of "\[" in "\def\[{$$}" and "\def\]{$$}", an option left
// open for the text after the macro). \def, \gdef, \edef, \xdef,
// \protected@edef and \protected@xdef: the name, and the parameter text up
// to the body, whose brackets delimit arguments ("\def\x[#1]{...}").
void on_tex_def(Checker& checker, const Position& backslash);
// \newcommand, \renewcommand, \providecommand, \DeclareRobustCommand,
// \newrobustcmd and its kin: the name, the number of arguments and the
// default of the first, on the line.
void on_tex_new_command(Checker& checker, const Position& backslash);
// \newenvironment and \renewenvironment alike, whose begin code and end
// code are bodies both.
void on_tex_new_environment(Checker& checker, const Position& backslash);
// \NewDocumentCommand, \RenewDocumentCommand, \ProvideDocumentCommand,
// \DeclareDocumentCommand: the name and the argument signature; the
// same for environments, with two bodies.
void on_tex_document_command(Checker& checker, const Position& backslash);
void on_tex_document_environment(Checker& checker, const Position& backslash);
// The looks of the definitions' handlers (see WordLook), which read as the
// handlers do: where the bytes after the word show all that a handler
// reads, it has no work, or it notes that the brace at resume, right after
// what it read, opens a body (kNoteAtResume), which the word's note then
// does: note_tex_definition_body, or for an environment's,
// note_tex_environment_body. Where the brace stands anywhere else, the
// handler has work.
int tex_def_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                 size_t& resume);
int tex_new_command_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                         size_t& resume);
int tex_new_environment_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                             size_t& resume);
int tex_document_command_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                              size_t& resume);
int tex_document_environment_look(const Checker& checker, const uint8_t* data, size_t from,
                                  size_t end, size_t& resume);
void note_tex_definition_body(Checker& checker, const Position& brace);
void note_tex_environment_body(Checker& checker, const Position& brace);
// \left and \right in a definition's body, where the bracket after them is
// a token that need not pair there ("\left(" in an environment's begin
// code, "\right)" in its end code).
void on_tex_delimiter_size(Checker& checker, const Position& backslash);
// \let: the name and the token it is set to ("\let\)\(").
void on_tex_let(Checker& checker, const Position& backslash);
// \if, \ifx and \ifcat: the tokens compared ("\ifx\next[").
void on_tex_token_comparison(Checker& checker, const Position& backslash);
// The looks of on_tex_let and on_tex_token_comparison (see WordLook),
// which only read: they have no work where the bytes after the word show
// all they take, and resume is past it.
int tex_let_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                 size_t& resume);
int tex_token_comparison_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                              size_t& resume);
// Whether the pop of expected, which found top, is no mistake: a closing
// brace in a definition's body where square brackets that the body opened
// are open ("\def\x{\y[}", an option that the text after the macro ends),
// or where an environment's begin code ends, parentheses too (its end code
// closes them). Forgiven, those brackets are closed with the brace.
bool tex_forgives_failed_pop(Checker& checker, const Position& at, const Position* top,
                             int expected);

// A comment sign; at a line's start, a docstrip guard ("%<class>" or
// "%<*driver>"): what follows a guard of one line is code, but where the
// line before held a guard of another expression, which it stands in for.
void on_tex_comment(Checker& checker);

// After a backslash: "\(" and "\)" around an inline formula, "\[" and
// "\]" around a displayed one.
void on_tex_open_inline_formula(Checker& checker);
void on_tex_close_inline_formula(Checker& checker);
void on_tex_open_display_formula(Checker& checker);
void on_tex_close_display_formula(Checker& checker);

// Whether the body of the environment name is read as it stands, up to
// its "\end{name}".
bool is_tex_verbatim_environment(std::string_view name);

// Whether the mode's text is TeX, where these rules hold.
constexpr bool reads_tex(Mode mode) { return mode == Mode::kTeX || mode == Mode::kBibTeX; }

// Whether a quote character after before is text rather than a quotation
// mark in TeX: a whole argument ({'}, as in \useshorthands{'}), or an
// apostrophe right after a group inside a word (\textsc{url}'en). 1 or 0,
// or kNotKnownHere where next (see apostrophe_in_word) cannot tell.
template <typename Lookahead>
int tex_quote_is_text(int before, Lookahead&& next) {
  if (before != '{' && before != '}') return 0;
  const int first = next(1);
  if (first == kNotKnownHere) return kNotKnownHere;
  return (before == '{' ? first == '}' : is_letter(first)) ? 1 : 0;
}

}  // namespace pairscan
