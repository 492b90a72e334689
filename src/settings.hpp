// The switches that govern checking. Options change them between inputs;
// handlers only read them.
#pragma once

#include <cstdint>

namespace pairscan {

enum class Mode : int16_t {
  kNone = 0,
  kBibTeX = 1,
  kLisp = 2,
  kNroff = 3,
  kScribe = 4,
  kTeX = 5,
  kTeXinfo = 6,
};

struct Settings {
  // Reset together by reset_settings. Each ignore_ switch takes the
  // handler away from its characters.
  bool ignore_angle = false;
  bool ignore_at = true;
  bool ignore_backslash = false;  // a backslash then escapes nothing
  bool ignore_brace = false;
  bool ignore_bracket = false;
  bool ignore_apostrophe = false;
  bool ignore_dollar = true;
  // Despite its name: true makes the apostrophe handler pass over the
  // apostrophes that belong to words (contractions, possessives, years).
  bool no_quote_check = false;
  bool no_page_reset = true;  // false: a form feed ends a page
  bool ignore_backquote = false;
  bool ignore_paren = false;
  bool ignore_double_quote = false;

  // Never touched by reset_settings, so they survive language options.
  bool nested = true;            // also check nesting across kinds
  bool paragraph_reset = false;  // an empty line ends a paragraph
  bool pair_quotes = false;      // "`" opens and "'" closes

  Mode mode = Mode::kNone;

  // Never touched by reset_settings either.
  bool auto_language = false;  // a file name's extension chooses its preset
  bool json = false;           // report lines as JSON objects
  bool byte_columns = false;   // a tab takes one column, as in editors
  // Every opener listed at the end of a unit, and every input that cannot
  // be opened or read, counts toward the exit status.
  bool strict = false;
  // The language's comments, strings, verbatim text and escapes are read
  // as such, and so are possessives and list labels.
  bool syntax = false;

  // What the switches that reset_settings undoes have set since it last
  // ran, so that a preset chosen from a file name can keep them.
  struct Given {
    uint16_t ignored = 0;     // one bit per ignore_ switch set by -ignore
    int8_t quote_check = -1;  // -1 none given, else no_quote_check as set
    int8_t page_reset = -1;   // -1 none given, else no_page_reset as set
    bool operator==(const Given&) const = default;
  } given;

  bool operator==(const Settings&) const = default;
};

// Whether prose's paragraphs are read under -syntax: with
// -paragraph-reset, a paragraph with quotations alone open ends no unit,
// and neither does an empty line in fenced code.
inline bool prose_paragraphs(const Settings& s) {
  return s.syntax && s.mode == Mode::kNone && s.paragraph_reset;
}

inline void reset_settings(Settings& s) {
  s.ignore_angle = false;
  s.ignore_at = true;
  s.ignore_backslash = false;
  s.ignore_brace = false;
  s.ignore_bracket = false;
  s.ignore_apostrophe = false;
  s.ignore_dollar = true;
  s.no_quote_check = false;
  s.no_page_reset = true;
  s.ignore_backquote = false;
  s.ignore_paren = false;
  s.ignore_double_quote = false;
  s.mode = Mode::kNone;
  s.given = Settings::Given{};
}

}  // namespace pairscan
