/*
 * Matches command-line words against one option table and carries out what they ask.
 * handle_option() finds the row, fetches a value word if the row wants one, and hands both to
 * apply(), which changes the Checker's settings, redirects its streams or shows a text, and tells
 * whether the run goes on. Each language preset starts from reset_settings() and then sets its own
 * values, so the mode of the last one stands. Switches that must outlast a preset chosen later are
 * also noted in Settings::given, from which apply_preset_keeping_switches() puts them back.
 */
#include "options.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "checker.hpp"
#include "texts.hpp"

namespace pairscan {

namespace {

// Kept apart from the option text because rows may share an action: "-help" and "-?" both give
// kHelp, and the "-no-" form of every language gives kResetLanguage, whichever language is in
// force.
enum class Action {
  kAuthor,
  kBibTeX,
  kCopyright,
  kErrorFile,
  kHelp,
  kIgnore,
  kLisp,
  kNested,
  kNroff,
  kResetLanguage,
  kNoNested,
  kNoPageReset,
  kNoParagraphReset,
  kNoQuoteCheck,
  kOutputFile,
  kPageReset,
  kParagraphReset,
  kQuoteCheck,
  kScribe,
  kTeX,
  kTeXinfo,
  kVersion,
  kAuto,
  kNoAuto,
  kJson,
  kNoJson,
  kByteColumns,
  kNoByteColumns,
  kSummary,
  kNoSummary,
  kStrict,
  kNoStrict,
  kSyntax,
  kNoSyntax,
};

struct OptionRow {
  std::string_view text;
  size_t minimum_length;  // the leading "-" counted
  Action action;
  // When true, handle_option() takes the next word as the value; for the other rows apply()
  // receives nullptr.
  bool takes_value;
};

// Tried in this order. The minimums keep apart the options whose text
// begins another's ("-TeX" and "-TeXinfo"), and those of the later rows
// take no word that an earlier row takes ("-au" is "-author", "-by" is
// the first word of "-byte-columns" that "-BibTeX" does not take).
constexpr std::array<OptionRow, 40> option_table = {{
    {"-author", 2, Action::kAuthor, false},
    {"-BibTeX", 2, Action::kBibTeX, false},
    {"-copyright", 2, Action::kCopyright, false},
    {"-error-file", 2, Action::kErrorFile, true},
    {"-help", 2, Action::kHelp, false},
    {"-?", 2, Action::kHelp, false},
    {"-ignore", 2, Action::kIgnore, true},
    {"-Lisp", 2, Action::kLisp, false},
    {"-nested", 3, Action::kNested, false},
    {"-Nroff", 3, Action::kNroff, false},
    {"-no-BibTeX", 5, Action::kResetLanguage, false},
    {"-no-Lisp", 5, Action::kResetLanguage, false},
    {"-no-nested", 6, Action::kNoNested, false},
    {"-no-Nroff", 6, Action::kResetLanguage, false},
    {"-no-page-reset", 7, Action::kNoPageReset, false},
    {"-no-paragraph-reset", 7, Action::kNoParagraphReset, false},
    {"-no-quote-check", 5, Action::kNoQuoteCheck, false},
    {"-no-Scribe", 5, Action::kResetLanguage, false},
    {"-no-TeX", 7, Action::kResetLanguage, false},
    {"-no-TeXinfo", 8, Action::kResetLanguage, false},
    {"-output-file", 2, Action::kOutputFile, true},
    {"-page-reset", 4, Action::kPageReset, false},
    {"-paragraph-reset", 4, Action::kParagraphReset, false},
    {"-quote-check", 2, Action::kQuoteCheck, false},
    {"-Scribe", 2, Action::kScribe, false},
    {"-TeX", 4, Action::kTeX, false},
    {"-TeXinfo", 5, Action::kTeXinfo, false},
    {"-version", 2, Action::kVersion, false},
    {"-auto", 5, Action::kAuto, false},
    {"-no-auto", 5, Action::kNoAuto, false},
    {"-json", 2, Action::kJson, false},
    {"-no-json", 5, Action::kNoJson, false},
    {"-byte-columns", 3, Action::kByteColumns, false},
    {"-no-byte-columns", 6, Action::kNoByteColumns, false},
    {"-summary", 3, Action::kSummary, false},
    {"-no-summary", 6, Action::kNoSummary, false},
    {"-strict", 3, Action::kStrict, false},
    {"-no-strict", 6, Action::kNoStrict, false},
    {"-syntax", 3, Action::kSyntax, false},
    {"-no-syntax", 6, Action::kNoSyntax, false},
}};

bool is_option_character(char c) { return c == '-' || c == '/'; }

// Works on ASCII codes alone, so the locale has no say: 'T' (84) becomes 84 - 65 + 97 = 116, which
// is 't'.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the kErrorFile, kOutputFile and kIgnore cases may read value, which is nullptr for the
// rest. The switch has no default, so a compiler can warn about an Action that lacks a case.
OptionOutcome apply(Checker& checker, Action action, const char* value) {
  Settings& s = checker.settings;
  switch (action) {
    case Action::kAuthor:
      show_author(checker);
      return OptionOutcome::kEndSuccess;
    case Action::kCopyright:
      show_copyright(checker);
      return OptionOutcome::kEndSuccess;
    case Action::kHelp:
      show_help(checker);
      return OptionOutcome::kEndSuccess;
    case Action::kVersion:
      show_version(checker);
      return OptionOutcome::kEndSuccess;
    case Action::kErrorFile:
      // A failure here does not end the run, since open_error_file() falls back by itself; a
      // failed output file does end it.
      open_error_file(checker, value);
      break;
    case Action::kOutputFile:
      if (!open_output_file(checker, value)) return OptionOutcome::kEndFailure;
      break;
    case Action::kIgnore:
      apply_ignore(s, value);
      break;
    case Action::kBibTeX:
      apply_bibtex_preset(s);
      break;
    case Action::kLisp:
      apply_lisp_preset(s);
      break;
    case Action::kNroff:
      apply_nroff_preset(s);
      break;
    case Action::kScribe:
      apply_scribe_preset(s);
      break;
    case Action::kTeX:
      apply_tex_preset(s);
      break;
    case Action::kTeXinfo:
      apply_texinfo_preset(s);
      break;
    case Action::kResetLanguage:
      reset_settings(s);
      break;
    case Action::kNested:
      s.nested = true;
      break;
    case Action::kNoNested:
      s.nested = false;
      break;
    case Action::kPageReset:
      s.no_page_reset = false;
      // Holds the value of the no_ flag: 0 for "-page-reset", 1 for "-no-page-reset". Without this
      // note the choice would be lost when a preset is applied later. The quote check is noted in
      // the same way.
      s.given.page_reset = 0;
      break;
    case Action::kNoPageReset:
      s.no_page_reset = true;
      s.given.page_reset = 1;
      break;
    case Action::kParagraphReset:
      s.paragraph_reset = true;
      break;
    case Action::kNoParagraphReset:
      s.paragraph_reset = false;
      break;
    case Action::kQuoteCheck:
      s.no_quote_check = false;
      s.given.quote_check = 0;
      break;
    case Action::kNoQuoteCheck:
      s.no_quote_check = true;
      s.given.quote_check = 1;
      break;
    case Action::kAuto:
      s.auto_language = true;
      break;
    case Action::kNoAuto:
      s.auto_language = false;
      break;
    case Action::kJson:
      s.json = true;
      break;
    case Action::kNoJson:
      s.json = false;
      break;
    case Action::kByteColumns:
      s.byte_columns = true;
      break;
    case Action::kNoByteColumns:
      s.byte_columns = false;
      break;
    case Action::kSummary:
      // Lives in the Checker and not in Settings, so the presets, which receive only Settings,
      // cannot change it.
      checker.write_summary = true;
      break;
    case Action::kNoSummary:
      checker.write_summary = false;
      break;
    case Action::kStrict:
      s.strict = true;
      break;
    case Action::kNoStrict:
      s.strict = false;
      break;
    case Action::kSyntax:
      s.syntax = true;
      break;
    case Action::kNoSyntax:
      s.syntax = false;
      break;
  }
  return OptionOutcome::kApplied;
}

}  // namespace

// Walks both views until n characters are used up, a pair differs or a view ends. With n used up
// they count as equal; otherwise the view that ended first sorts first, so ("ab", "abc", 5) gives
// -1 but ("ab", "abc", 2) gives 0.
int compare_nocase(std::string_view a, std::string_view b, size_t n) {
  size_t i = 0;
  for (; n != 0 && i < a.size() && i < b.size(); ++i, --n) {
    // Unsigned, so that bytes from 128 up sort after ASCII even where char is signed.
    const auto x = static_cast<unsigned char>(fold(a[i]));
    const auto y = static_cast<unsigned char>(fold(b[i]));
    if (x < y) return -1;
    if (x > y) return 1;
  }
  if (n == 0) return 0;
  if (i == a.size()) return i == b.size() ? 0 : -1;
  return 1;
}

// find_row() passes the larger of the word's length and the row's minimum as n, so one comparison
// checks both. "-te" against "-TeX" (minimum 4) compares 3 characters and fails where "te" ends;
// "-helpme" against "-help" compares 6 and fails where "help" ends. An n of 0 is refused because n
// - 1 would wrap round.
bool match_option(std::string_view word, std::string_view text, size_t n) {
  if (word.empty() || text.empty() || n == 0) return false;
  // A doubled "--" or "//" reads as a single one; n still counts the extra
  // character, so only the complete name matches.
  if (word.size() >= 2 && is_option_character(word[0]) && word[1] == word[0]) {
    // For "--he" n stays 4, so "he" is held against "help" over 3 characters and ends too soon.
    // For "--help" n is 6, and both texts end together, which counts as equal.
    word.remove_prefix(1);
  }
  return compare_nocase(word.substr(1), text.substr(1), n - 1) == 0;
}

namespace {

const OptionRow* find_row(std::string_view word) {
  // Only "-" and "/" start an option: any other word is a file name.
  if (word.empty() || !is_option_character(word[0])) return nullptr;
  // The first match wins. "-aut" stops at "-author", while "-auto" fails there on its last letter
  // and goes on to its own row.
  for (const OptionRow& row : option_table) {
    if (match_option(word, row.text, std::max(word.size(), row.minimum_length))) return &row;
  }
  return nullptr;
}

}  // namespace

// Looks the word up without acting on it. The view returned points at the table's text, so it
// stays valid after word is gone.
std::string_view find_option(std::string_view word) {
  const OptionRow* row = find_row(word);
  return row != nullptr ? row->text : std::string_view();
}

OptionOutcome handle_option(Checker& checker, int word_count, const char* const* words,
                            int& index) {
  const std::string_view word = words[index];
  const OptionRow* row = find_row(word);
  if (row == nullptr) return OptionOutcome::kNotOption;
  const char* value = nullptr;
  if (row->takes_value) {
    // Tested before index moves, so no word at or beyond word_count is read and index still names
    // the option on failure.
    if (index + 1 >= word_count) {
      show_missing_value(checker, word);
      return OptionOutcome::kEndFailure;
    }
    // Taken whatever it looks like, even when it spells an option. index is left on the value, so
    // the caller still has to step past it.
    value = words[++index];
  }
  return apply(checker, row->action, value);
}

namespace {

// The switches of "-ignore", in the order of the bits of Settings::Given.
constexpr bool Settings::*kIgnoreSwitches[] = {
    &Settings::ignore_angle,  &Settings::ignore_backslash, &Settings::ignore_brace,
    &Settings::ignore_paren,  &Settings::ignore_bracket,   &Settings::ignore_apostrophe,
    &Settings::ignore_dollar, &Settings::ignore_backquote, &Settings::ignore_double_quote,
};

// Bit k of ignored turns on kIgnoreSwitches[k]. Clear bits turn nothing off, so what a preset or
// an earlier "-ignore" switched on stays on.
void set_ignored(Settings& s, uint16_t ignored) {
  for (size_t k = 0; k < std::size(kIgnoreSwitches); ++k) {
    if (ignored >> k & 1) s.*kIgnoreSwitches[k] = true;
  }
  // Paired quotes are one kind: ignoring either ignores both.
  if (s.pair_quotes && (s.ignore_apostrophe || s.ignore_backquote)) {
    // Changes the settings only: given.ignored keeps just the quote that was typed, and the
    // pairing is worked out anew after each preset.
    s.ignore_apostrophe = s.ignore_backquote = true;
  }
}

}  // namespace

// One character picks its whole group, and characters in no group are passed over. "$(" hits
// groups 6 and 3, so ignored becomes 64 + 8 = 72.
void apply_ignore(Settings& s, std::string_view value) {
  // The groups of characters, in the order of kIgnoreSwitches.
  constexpr std::string_view kGroups[] = {"<>LGlg", "\\", "{}", "()", "[]", "'", "$", "`", "\""};
  // Catches a group added without its switch, but not a different order; that has to be kept by
  // hand.
  static_assert(std::size(kGroups) == std::size(kIgnoreSwitches));
  uint16_t ignored = 0;
  for (size_t k = 0; k < std::size(kGroups); ++k) {
    if (value.find_first_of(kGroups[k]) != std::string_view::npos) ignored |= uint16_t{1} << k;
  }
  // Added to, not replaced, so that several "-ignore" options all count when a preset is applied
  // later.
  s.given.ignored |= ignored;
  set_ignored(s, ignored);
}

namespace {

// The contents of file may be relied on only after a true result. Terminals and pipes give false,
// which keeps them out of the sharing in redirect().
bool regular_file(int fd, struct stat& file) {
  return fd >= 0 && ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
}

// Inode numbers are unique only within one device, so both are compared. This recognizes a file
// through a link or another spelling of its path.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The copy shares its file offset with fd, so two streams on it write one after the other. The
// bound 3 keeps it off descriptors 0 to 2 even when one of those is closed. Gives -1 on failure.
int duplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

// Points stream at the file name; other is the other standard stream. A
// file has one open file for both streams, as "2>&1" gives, so that neither
// writes over the other: a stream named onto the file the other writes to
// joins it and empties nothing. Any other file is opened and emptied, also
// the one the stream wrote to already, and the other stream, if it writes
// there too, moves to the new open file with it. False when the file
// cannot be opened.
bool redirect(Checker& checker, OutputStream& stream, OutputStream& other, const char* name) {
  // What either holds goes to the file it was meant for, the report first,
  // as when both are closed.
  checker.standard_output.flush();
  checker.standard_error.flush();
  struct stat others, own, named;
  const bool other_regular = regular_file(other.fd(), others);
  // The name is looked up before anything is opened, because opening would already have emptied
  // the file that other writes to.
  if (other_regular && ::stat(name, &named) == 0 && same_file(named, others) &&
      !(regular_file(stream.fd(), own) && same_file(own, named))) {
    const int shared = duplicate(other.fd());
    if (shared >= 0) {
      stream.reopen(shared, name);
      return true;
    }
  }
  const int fd = checker.opener.open_for_writing(name);
  if (fd < 0) return false;
  // Asked of the descriptor just opened, with named filled in afresh; others still describes the
  // file that other had on entry.
  const bool other_follows = other_regular && regular_file(fd, named) && same_file(named, others);
  stream.reopen(fd, name);
  if (other_follows) {
    const int shared = duplicate(stream.fd());
    if (shared >= 0) other.reopen(shared, other.name());
  }
  return true;
}

}  // namespace

void open_error_file(Checker& checker, const char* name) {
  if (!redirect(checker, checker.standard_error, checker.standard_output, name)) {
    // Messages go where the report goes; standard error stays as it was.
    checker.message_stream = checker.report_stream;
    checker.write_message({"\n?? open failure on error file [", name, "]: using stdout instead\n"});
    return;
  }
  // Also ends an earlier fallback: after one "-error-file" that failed and a later one that
  // opened, messages go to standard error again.
  checker.message_stream = &checker.standard_error;
}

// Has no fallback, unlike open_error_file(): the false result makes apply() return kEndFailure.
bool open_output_file(Checker& checker, const char* name) {
  if (!redirect(checker, checker.standard_output, checker.standard_error, name)) {
    checker.write_message({"\n?? open failure on output file [", name, "]\n"});
    return false;
  }
  return true;
}

// reset_settings() has to come first, as it would undo values set before it. The other presets
// keep the same order.
void apply_tex_preset(Settings& s) {
  reset_settings(s);
  s.ignore_dollar = false;
  s.no_quote_check = true;
  s.pair_quotes = true;
  s.mode = Mode::kTeX;
}

// Built on the TeX preset, so a change there reaches BibTeX too. The mode is set after the call,
// which leaves kTeX.
void apply_bibtex_preset(Settings& s) {
  apply_tex_preset(s);
  s.ignore_at = false;
  s.no_quote_check = true;
  s.mode = Mode::kBibTeX;
}

void apply_lisp_preset(Settings& s) {
  reset_settings(s);
  s.ignore_angle = true;
  s.no_quote_check = true;
  s.mode = Mode::kLisp;
}

void apply_nroff_preset(Settings& s) {
  reset_settings(s);
  s.no_quote_check = true;
  s.pair_quotes = true;
  s.mode = Mode::kNroff;
}

void apply_scribe_preset(Settings& s) {
  reset_settings(s);
  s.ignore_at = false;
  s.ignore_backslash = true;
  s.no_quote_check = true;
  s.pair_quotes = true;
  s.mode = Mode::kScribe;
}

// Takes over all of the Scribe preset and replaces only the mode.
void apply_texinfo_preset(Settings& s) {
  apply_scribe_preset(s);
  s.mode = Mode::kTeXinfo;
}

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A manual page's section: a digit 1 to 9, and letters after it as in
// "1p" or "3pm".
bool is_manual_section(std::string_view extension) {
  // The check for an empty extension guards extension[0] and begin() + 1. "1" passes, as all_of()
  // is true for no characters; "10" fails at its 0.
  if (extension.empty() || extension[0] < '1' || extension[0] > '9') return false;
  return std::all_of(extension.begin() + 1, extension.end(), is_ascii_letter);
}

}  // namespace

// Only the last dot of the last path component counts: "d.tex/x" has no extension, and "x.1.gz" is
// judged by "gz", which no row has.
PresetFunction preset_for_file_name(std::string_view name) {
  const size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const size_t dot = base.rfind('.');
  // A name that only begins with a dot (".tex") has no extension.
  if (dot == std::string_view::npos || dot == 0) return nullptr;
  const std::string_view extension = base.substr(dot + 1);
  if (is_manual_section(extension)) return apply_nroff_preset;
  const struct {
    std::string_view extension;
    PresetFunction preset;
  } rows[] = {
      {"tex", apply_tex_preset},      {"ltx", apply_tex_preset},
      {"sty", apply_tex_preset},      {"cls", apply_tex_preset},
      {"dtx", apply_tex_preset},      {"ins", apply_tex_preset},
      {"bib", apply_bibtex_preset},   {"el", apply_lisp_preset},
      {"lisp", apply_lisp_preset},    {"lsp", apply_lisp_preset},
      {"cl", apply_lisp_preset},      {"scm", apply_lisp_preset},
      {"ss", apply_lisp_preset},      {"rkt", apply_lisp_preset},
      {"man", apply_nroff_preset},    {"mdoc", apply_nroff_preset},
      {"texi", apply_texinfo_preset}, {"texinfo", apply_texinfo_preset},
      {"txi", apply_texinfo_preset},  {"mss", apply_scribe_preset},
  };
  for (const auto& row : rows) {
    // The sizes must agree, because the comparison alone accepts a mere beginning: "cl" would
    // match the earlier "cls" row and give TeX instead of Lisp.
    if (extension.size() == row.extension.size() &&
        compare_nocase(extension, row.extension, extension.size()) == 0) {
      return row.preset;
    }
  }
  return nullptr;
}

void apply_preset_keeping_switches(Settings& s, PresetFunction preset) {
  // Copied first because the preset's reset_settings() clears s.given; it is put back below so
  // that a further preset can use it again.
  const Settings::Given given = s.given;
  preset(s);
  s.given = given;
  // Must follow the preset, since the pairing of quotes depends on pair_quotes: a "'" given before
  // TeX then ignores the backquote too.
  set_ignored(s, given.ignored);
  // A negative value means that neither form was given, and the preset's own value stands.
  if (given.quote_check >= 0) s.no_quote_check = given.quote_check == 1;
  if (given.page_reset >= 0) s.no_page_reset = given.page_reset == 1;
}

}  // namespace pairscan
