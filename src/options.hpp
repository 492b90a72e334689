// Option recognition: the option table with its abbreviations, the language
// presets, "-ignore" and the redirection of the two output streams.
#pragma once

#include <cstddef>
#include <string_view>

namespace pairscan {

class Checker;
struct Settings;

enum class OptionOutcome {
  kNotOption,   // the word is no option (a file name, or unrecognized)
  kApplied,     // the option acted; the run goes on
  kEndSuccess,  // the run ends now with status 0
  kEndFailure,  // the run ends now with status 1
};

// Offers words[index] to the option table. An option that takes a value
// moves index onto the value word.
OptionOutcome handle_option(Checker& checker, int word_count, const char* const* words, int& index);

// The text of the option that word names ("-TeX" for "/tex"), or an empty
// view when it names none.
std::string_view find_option(std::string_view word);

// Whether word, as typed, is the option text abbreviated to no fewer than
// n characters; the first characters are never compared.
bool match_option(std::string_view word, std::string_view text, size_t n);
// strncmp that folds the ASCII capitals A to Z.
int compare_nocase(std::string_view a, std::string_view b, size_t n);

void apply_ignore(Settings& settings, std::string_view value);
void open_error_file(Checker& checker, const char* name);
// False when the file cannot be opened; the notice is written.
bool open_output_file(Checker& checker, const char* name);

void apply_bibtex_preset(Settings& settings);
void apply_lisp_preset(Settings& settings);
void apply_nroff_preset(Settings& settings);
void apply_scribe_preset(Settings& settings);
void apply_tex_preset(Settings& settings);
void apply_texinfo_preset(Settings& settings);

using PresetFunction = void (*)(Settings&);
// The preset that a file name's extension calls for (".tex" TeX, ".bib"
// BibTeX, ".el" Lisp, ".1" to ".9" Nroff, ...), letters in any case; or
// nullptr.
PresetFunction preset_for_file_name(std::string_view name);
// Applies preset, and then again the "-ignore", "-quote-check",
// "-no-quote-check", "-page-reset" and "-no-page-reset" given since the
// last language option.
void apply_preset_keeping_switches(Settings& settings, PresetFunction preset);

}  // namespace pairscan
