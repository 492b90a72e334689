// The handlers that know the languages: quotes (with the apostrophe's word
// tests and BibTeX strings), math, BibTeX entries, pages and paragraphs.
#pragma once

namespace pairscan {

class Checker;

struct Position;
struct Settings;

void on_apostrophe(Checker& checker);
void on_backquote(Checker& checker);
void on_double_quote(Checker& checker);
void on_dollar(Checker& checker);
void on_at(Checker& checker);
void on_form_feed(Checker& checker);
void on_newline(Checker& checker);
void paragraph_check(Checker& checker);
// Whether paragraph_check does nothing at all under the settings.
bool empty_lines_do_nothing(const Settings& settings);

// The quote handlers' steps after their look ahead, for the quote at the
// position at with the character before it; the fast lane shares them.
void apostrophe_step(Checker& checker, const Position& at, int before);
void backquote_step(Checker& checker, const Position& at, int before);
void double_quote_step(Checker& checker, const Position& at);

}  // namespace pairscan
