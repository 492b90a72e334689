#include "options.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "checker.hpp"
#include "texts.hpp"

namespace pairscan {

namespace {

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
};

struct OptionRow {
  std::string_view text;
  size_t minimum_length;  // the leading "-" counted
  Action action;
  bool takes_value;
};

// Tried in this order. The minimums keep apart the options whose text
// begins another's ("-TeX" and "-TeXinfo").
constexpr std::array<OptionRow, 28> option_table = {{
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
}};

bool is_option_character(char c) { return c == '-' || c == '/'; }

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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
      break;
    case Action::kNoPageReset:
      s.no_page_reset = true;
      break;
    case Action::kParagraphReset:
      s.paragraph_reset = true;
      break;
    case Action::kNoParagraphReset:
      s.paragraph_reset = false;
      break;
    case Action::kQuoteCheck:
      s.no_quote_check = false;
      break;
    case Action::kNoQuoteCheck:
      s.no_quote_check = true;
      break;
  }
  return OptionOutcome::kApplied;
}

}  // namespace

int compare_nocase(std::string_view a, std::string_view b, size_t n) {
  size_t i = 0;
  for (; n != 0 && i < a.size() && i < b.size(); ++i, --n) {
    const auto x = static_cast<unsigned char>(fold(a[i]));
    const auto y = static_cast<unsigned char>(fold(b[i]));
    if (x < y) return -1;
    if (x > y) return 1;
  }
  if (n == 0) return 0;
  if (i == a.size()) return i == b.size() ? 0 : -1;
  return 1;
}

bool match_option(std::string_view word, std::string_view text, size_t n) {
  if (word.empty() || text.empty() || n == 0) return false;
  // A doubled "--" or "//" reads as a single one; n still counts the extra
  // character, so only the complete name matches.
  if (word.size() >= 2 && is_option_character(word[0]) && word[1] == word[0]) {
    word.remove_prefix(1);
  }
  return compare_nocase(word.substr(1), text.substr(1), n - 1) == 0;
}

namespace {

const OptionRow* find_row(std::string_view word) {
  // Only "-" and "/" start an option: any other word is a file name.
  if (word.empty() || !is_option_character(word[0])) return nullptr;
  for (const OptionRow& row : option_table) {
    if (match_option(word, row.text, std::max(word.size(), row.minimum_length))) return &row;
  }
  return nullptr;
}

}  // namespace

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
    if (index + 1 >= word_count) {
      show_missing_value(checker, word);
      return OptionOutcome::kEndFailure;
    }
    value = words[++index];
  }
  return apply(checker, row->action, value);
}

void apply_ignore(Settings& s, std::string_view value) {
  const auto holds = [value](std::string_view characters) {
    return value.find_first_of(characters) != std::string_view::npos;
  };
  if (holds("<>LGlg")) s.ignore_angle = true;
  if (holds("\\")) s.ignore_backslash = true;
  if (holds("{}")) s.ignore_brace = true;
  if (holds("()")) s.ignore_paren = true;
  if (holds("[]")) s.ignore_bracket = true;
  if (holds("'")) s.ignore_apostrophe = true;
  if (holds("$")) s.ignore_dollar = true;
  if (holds("`")) s.ignore_backquote = true;
  if (holds("\"")) s.ignore_double_quote = true;
  // Paired quotes are one kind: ignoring either ignores both.
  if (s.pair_quotes && (s.ignore_apostrophe || s.ignore_backquote)) {
    s.ignore_apostrophe = s.ignore_backquote = true;
  }
}

namespace {

bool regular_file(int fd, struct stat& file) {
  return fd >= 0 && ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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
  checker.message_stream = &checker.standard_error;
}

bool open_output_file(Checker& checker, const char* name) {
  if (!redirect(checker, checker.standard_output, checker.standard_error, name)) {
    checker.write_message({"\n?? open failure on output file [", name, "]\n"});
    return false;
  }
  return true;
}

void apply_tex_preset(Settings& s) {
  reset_settings(s);
  s.ignore_dollar = false;
  s.no_quote_check = true;
  s.pair_quotes = true;
  s.mode = Mode::kTeX;
}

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

void apply_texinfo_preset(Settings& s) {
  apply_scribe_preset(s);
  s.mode = Mode::kTeXinfo;
}

}  // namespace pairscan
