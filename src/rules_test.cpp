#include "rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handlers.hpp"
#include "options.hpp"
#include "stacks.hpp"

namespace pairscan {
namespace {

// Every language with every switch of a row flipped, and the switches that
// rows do not name but the derivation reads.
std::vector<Settings> settings_to_derive() {
  std::vector<Settings> all;
  for (void (*preset)(Settings&) :
       {reset_settings, apply_bibtex_preset, apply_lisp_preset, apply_nroff_preset,
        apply_scribe_preset, apply_tex_preset, apply_texinfo_preset}) {
    Settings base;
    preset(base);
    all.push_back(base);
    for (const RuleRow& row : rule_rows()) {
      if (row.ignored_by == nullptr) continue;
      Settings flipped = base;
      flipped.*row.ignored_by = !(flipped.*row.ignored_by);
      all.push_back(flipped);
    }
    Settings paragraphs = base;
    paragraphs.paragraph_reset = true;
    all.push_back(paragraphs);
  }
  return all;
}

// The rows in force for one byte say each thing once: no two of them give
// the same field, so the order of the rows does not matter.
TEST(Rules, RowsInForceNeverGiveAFieldTwice) {
  for (const Settings& s : settings_to_derive()) {
    for (int b = 0; b < 256; ++b) {
      int handlers = 0, actions = 0, pairings = 0, escapes = 0;
      for (const RuleRow& row : rule_rows()) {
        if (row.byte != b || !row_applies(row, s)) continue;
        handlers += row.handler != nullptr;
        actions += row.action != LaneAction::kStop;
        pairings += row.pairing != kBreaks;
        escapes += row.escape != EscapeKind::kNone;
      }
      EXPECT_LE(handlers, 1) << "byte " << b << " mode " << static_cast<int>(s.mode);
      EXPECT_LE(actions, 1) << "byte " << b << " mode " << static_cast<int>(s.mode);
      EXPECT_LE(pairings, 1) << "byte " << b << " mode " << static_cast<int>(s.mode);
      EXPECT_LE(escapes, 1) << "byte " << b << " mode " << static_cast<int>(s.mode);
    }
  }
}

// The derived tables agree with one another: a byte the fast path acts on,
// pairs or escapes is one the scan loop would look at, and a handler is
// installed exactly where its switch is off.
TEST(Rules, DerivedTablesAgree) {
  InputRules rules;
  for (const Settings& s : settings_to_derive()) {
    derive_input_rules(s, rules);
    for (size_t b = 0; b < 256; ++b) {
      if (rules.action[b] != LaneAction::kStop || rules.pairing[b] != kBreaks ||
          rules.escape[b] != EscapeKind::kNone || rules.dispatch[b] != do_nothing) {
        EXPECT_TRUE(rules.looked_at[b]) << "byte " << b;
      }
      if (b >= 128) {
        EXPECT_FALSE(rules.looked_at[b]) << "byte " << b;
      }
    }
    EXPECT_EQ(rules.dispatch['('] == on_open_paren, !s.ignore_paren);
    EXPECT_EQ(rules.dispatch['"'] == on_double_quote, !s.ignore_double_quote);
    EXPECT_EQ(rules.dispatch['$'] == on_dollar, !s.ignore_dollar);
    EXPECT_EQ(rules.dispatch['\f'] == on_form_feed, !s.no_page_reset);
    EXPECT_EQ(rules.dispatch['@'] == on_at, !s.ignore_at);
    EXPECT_EQ(rules.backslash == '\\', !s.ignore_backslash);
    EXPECT_EQ(rules.at_sign == '@', s.mode == Mode::kScribe || s.mode == Mode::kTeXinfo);
    EXPECT_EQ(rules.dispatch['\\'], do_nothing);
    EXPECT_EQ(rules.dispatch['\n'], do_nothing);
  }
}

// Per language, what the fast path may take in place.
TEST(Rules, LanguagesGiveTheirRows) {
  const struct {
    void (*preset)(Settings&);
    PairingRole apostrophe, double_quote;
    LaneAction at_sign;
    PairingRole at_pairing;
    bool star_breaks_escape;
  } cases[] = {
      {reset_settings, kBreaks, kCountedQuote, LaneAction::kStop, kBreaks, false},
      {apply_bibtex_preset, kBreaks, kBreaks, LaneAction::kAtSign, kBreaks, false},
      {apply_lisp_preset, kQuoteOperator, kCountedQuote, LaneAction::kStop, kBreaks, false},
      {apply_nroff_preset, kBreaks, kCountedQuote, LaneAction::kStop, kBreaks, true},
      {apply_scribe_preset, kBreaks, kCountedQuote, LaneAction::kStop, kLoneEscape, false},
      {apply_texinfo_preset, kBreaks, kCountedQuote, LaneAction::kStop, kLoneEscape, false},
  };
  InputRules rules;
  for (const auto& c : cases) {
    Settings s;
    c.preset(s);
    derive_input_rules(s, rules);
    EXPECT_EQ(rules.pairing['\''], c.apostrophe);
    EXPECT_EQ(rules.pairing['"'], c.double_quote);
    EXPECT_EQ(rules.action['@'], c.at_sign);
    EXPECT_EQ(rules.pairing['@'], c.at_pairing);
    EXPECT_EQ(rules.breaks_escape['*'], c.star_breaks_escape);
    EXPECT_EQ(rules.plain_after_escape['*'], !c.star_breaks_escape);
    EXPECT_FALSE(rules.plain_after_escape['\t']);
    EXPECT_EQ(rules.empty_lines_quiet, s.mode != Mode::kTeX);
  }
}

// The control words that the bytes after a backslash may spell, told by
// the first eight of them at once where the buffer shows that many, and
// one at a time where it shows fewer: both ways give what the bytes say.
TEST(Rules, EscapeWordsSpelledByTheBytesShown) {
  Settings settings;
  apply_tex_preset(settings);
  settings.syntax = true;
  InputRules rules;
  derive_input_rules(settings, rules);
  const EscapeWords& words = rules.escape_words;
  const struct {
    std::string text;  // the bytes after the backslash
    size_t shown;      // how many of them the buffer shows
    bool may_be;       // may_be_escape_word
    std::string word;  // the rest of the word spelled, empty where none
    bool unknown;      // the bytes end before they tell
  } cases[] = {
      {"begin{x}", 8, true, "egin", false},
      {"beginning", 9, false, "egin", false},
      {"beg", 3, true, "", true},
      {"begin", 5, true, "egin", false},
      {"newcommand{\\x}", 14, true, "ewcommand", false},
      {"newcommand", 9, true, "", true},
      {"newline x", 9, false, "", false},
      {"endcsname", 9, false, "nd", false},
      {"end{x}", 6, true, "nd", false},
      {"renewenvironment{e}", 19, true, "enewenvironment", false},
      {"renewenvironmenX{e}", 19, false, "", false},
      {"renewenvironme", 14, true, "", true},
      {"relax\\renewcommand", 18, false, "", false},
      {"ifx\\y", 5, true, "fx", false},
      {"ifnum0", 6, false, "f", false},
      {"if\\x", 4, true, "f", false},
      {"DeclareRobustCommand{", 21, true, "eclareRobustCommand", false},
      {"DeclareOption{", 14, false, "", false},
  };
  for (const auto& c : cases) {
    const auto* data = reinterpret_cast<const uint8_t*>(c.text.data());
    EXPECT_EQ(may_be_escape_word(words, data, 0, c.shown), c.may_be) << c.text;
    bool unknown = true;
    const EscapeWordRow* word = spelled_escape_word(words, data, 0, c.shown, unknown);
    EXPECT_EQ(word == nullptr ? std::string() : std::string(word->rest), c.word) << c.text;
    EXPECT_EQ(unknown, c.unknown) << c.text;
  }
}

}  // namespace
}  // namespace pairscan
