/*
 * Checks option matching, the effect of "-ignore", the choice of a preset by file name, and what
 * presets keep or reset. Lookups run through find_option() and preset_for_file_name() on tables of
 * cases, so most new spellings need only a new row. Only the test of value options builds a
 * Checker, with both streams writing to strings; the others work on plain Settings, where the
 * order of the calls is part of what is tested.
 */
#include "options.hpp"

#include <gtest/gtest.h>

#include <string>

#include "checker.hpp"

namespace pairscan {
namespace {

TEST(CompareNocase, FoldsAsciiCapitalsOnly) {
  EXPECT_EQ(compare_nocase("TeX", "tex", 3), 0);
  EXPECT_EQ(compare_nocase("abc", "abd", 3), -1);
  EXPECT_EQ(compare_nocase("abd", "abc", 3), 1);
  EXPECT_EQ(compare_nocase("abc", "abd", 2), 0);
  // With n beyond both lengths the end of a view decides, and the shorter one sorts first.
  EXPECT_EQ(compare_nocase("ab", "abc", 5), -1);
  EXPECT_EQ(compare_nocase("abc", "ab", 5), 1);
  EXPECT_EQ(compare_nocase("", "", 5), 0);
  // Bytes compare unsigned, and nothing outside A to Z folds.
  EXPECT_EQ(compare_nocase("\xc9", "\xe9", 1), -1);
  // '[' (91) and '{' (123) lie 32 apart, just like a capital and its small letter, so folding by
  // that bit alone would make them equal.
  EXPECT_EQ(compare_nocase("[", "{", 1), -1);
}

// Besides plain abbreviations, the rows cover words that must name nothing: those shorter than a
// row's minimum ("-te"), longer than its text ("-helpme"), doubled but cut short ("--he"), or with
// two different option characters ("-/help"). "/home/u/a.tex" starts with an option character and
// is looked up too, but fails against "-help" at its second letter.
TEST(FindOption, AbbreviationsCaseAndPrefixes) {
  const struct {
    const char* word;
    const char* option;  // "" for none
  } cases[] = {
      {"-TEX", "-TeX"},
      {"-tex", "-TeX"},
      {"/tex", "-TeX"},
      {"-Tex", "-TeX"},
      {"-t", ""},
      {"-te", ""},
      {"-texi", "-TeXinfo"},
      {"-no-tex", "-no-TeX"},
      {"-no-texi", "-no-TeXinfo"},
      {"-n", ""},
      {"-no", ""},
      {"-no-", ""},
      {"-no-n", ""},
      {"-p", ""},
      {"-pa", ""},
      {"-ne", "-nested"},
      {"-nr", "-Nroff"},
      {"-no-ne", "-no-nested"},
      {"-pag", "-page-reset"},
      {"-par", "-paragraph-reset"},
      {"-helpme", ""},
      {"--help", "-help"},
      {"--HELP", "-help"},
      {"//help", "-help"},
      {"--?", "-?"},
      {"--he", ""},
      {"--h", ""},
      {"--", ""},
      {"-/help", ""},
      {"-", ""},
      {"/", ""},
      {"/?", "-?"},
      {"", ""},
      {"xhelp", ""},
      {"aTeX", ""},
      {"go", ""},
      {"Lisp", ""},
      {"/home/u/a.tex", ""},
      {"-o", "-output-file"},
      {"-e", "-error-file"},
      {"-i", "-ignore"},
      {"-v", "-version"},
      {"-no-p", ""},
      {"-no-pa", ""},
      {"-no-pag", "-no-page-reset"},
      {"-no-par", "-no-paragraph-reset"},
      {"-no-q", "-no-quote-check"},
      {"-no-b", "-no-BibTeX"},
      {"-no-s", "-no-Scribe"},
      {"-no-l", "-no-Lisp"},
      {"-no-nr", "-no-Nroff"},
      {"-no-t", ""},
      {"-texinfo", "-TeXinfo"},
      {"-texinfos", ""},
      {"--tex", "-TeX"},
      {"--te", ""},
      {"-au", "-author"},
      {"-auto", "-auto"},
      {"-AUTO", "-auto"},
      {"-autos", ""},
      {"-no-a", "-no-auto"},
      {"-j", "-json"},
      {"-no-j", "-no-json"},
      {"-by", "-byte-columns"},
      {"-b", "-BibTeX"},
      {"-no-by", "-no-byte-columns"},
      {"-su", "-summary"},
      {"-no-su", "-no-summary"},
      {"-st", "-strict"},
      {"-STRICT", "-strict"},
      {"/st", "-strict"},
      {"-stricter", ""},
      {"--st", ""},
      {"--strict", "-strict"},
      {"-no-st", "-no-strict"},
      {"--no-strict", "-no-strict"},
      {"-sy", "-syntax"},
      {"-no-sy", "-no-syntax"},
      {"-synt", "-syntax"},
      {"--json", "-json"},
      {"--js", ""},
  };
  for (const auto& c : cases) {
    // The cast makes this a comparison of contents, and "" equals the empty view that stands for
    // no option.
    EXPECT_EQ(find_option(c.word), std::string_view(c.option)) << "word [" << c.word << "]";
  }
}

// Every shortening of the options after the first 28, down to two
// characters: from its shortest form on it names that option; below it,
// what it named before those options came.
TEST(FindOption, LaterOptionsTakeNoWordOfTheFirst28) {
  const struct {
    std::string_view text;
    // Counts the leading "-", like minimum_length in the option table, and has to be changed
    // together with it.
    size_t shortest;
    std::string_view below;  // what the words below the shortest form name
  } rows[] = {
      {"-auto", 5, "-author"},
      {"-no-auto", 5, ""},
      {"-json", 2, ""},
      {"-no-json", 5, ""},
      {"-byte-columns", 3, "-BibTeX"},
      {"-no-byte-columns", 6, "-no-BibTeX"},
      {"-summary", 3, "-Scribe"},
      {"-no-summary", 6, "-no-Scribe"},
      {"-strict", 3, "-Scribe"},
      {"-no-strict", 6, "-no-Scribe"},
      {"-syntax", 3, "-Scribe"},
      {"-no-syntax", 6, "-no-Scribe"},
  };
  for (const auto& row : rows) {
    // Starts at 2 because a lone "-" names nothing; the last round uses the complete text.
    for (size_t length = 2; length <= row.text.size(); ++length) {
      const std::string word(row.text.substr(0, length));
      if (length >= row.shortest) {
        EXPECT_EQ(find_option(word), row.text) << "word [" << word << "]";
        // The extra "-" makes a doubled start, for which only the complete name counts: "--auto"
        // names "-auto", but "--js" names nothing. The result may outlive the temporary string, as
        // it points into the option table.
        EXPECT_EQ(find_option("-" + word), length == row.text.size() ? row.text : "")
            << "word [-" << word << "]";
      } else {
        // "-n", "-no" and "-no-" stay unrecognized.
        const std::string_view named = find_option(word);
        // Both answers are allowed because a row's shorter words can differ: for "-no-summary",
        // "-no-s" names "-no-Scribe" while "-no-" names nothing.
        EXPECT_TRUE(named == row.below || named.empty())
            << "word [" << word << "] names [" << named << "]";
      }
    }
  }
}

// Holds the argument pointers without copying the text, so the strings must outlive it; the test
// passes literals.
struct CommandLine {
  explicit CommandLine(std::initializer_list<const char*> args) : words(args) {}
  int run_option(Checker& checker, size_t at) {
    int index = static_cast<int>(at);
    // The outcome is dropped: the tests look at the index that comes back and at the Checker's
    // state.
    handle_option(checker, static_cast<int>(words.size()), words.data(), index);
    return index;
  }
  std::vector<const char*> words;
};

TEST(HandleOption, ValueOptionsTakeTheNextWordWhateverItIs) {
  std::string out, err;
  OutputStream standard_output(&out), standard_error(&err);
  auto checker = std::make_unique<Checker>(standard_output, standard_error);
  CommandLine line{"pairscan", "-ignore", "-TeX"};
  // Index 2 shows that "-TeX" was used up as the value. It holds no character of any "-ignore"
  // group, so the checks below find the settings as they were, with no language chosen.
  EXPECT_EQ(line.run_option(*checker, 1), 2);
  EXPECT_EQ(checker->settings.mode, Mode::kNone);
  EXPECT_TRUE(checker->settings.ignore_dollar);
}

TEST(ApplyIgnore, GroupsAndQuoteCoupling) {
  Settings s;
  // The letters L and G stand for the angle brackets, so they can be given without quoting them
  // from the shell.
  apply_ignore(s, "LG");
  EXPECT_TRUE(s.ignore_angle);
  EXPECT_FALSE(s.ignore_paren);

  Settings plain;
  apply_ignore(plain, "x");
  Settings untouched;
  EXPECT_EQ(plain, untouched);

  Settings tex;
  apply_tex_preset(tex);
  // The TeX preset has set pair_quotes, so the apostrophe alone takes the backquote with it. The
  // Lisp preset below, on fresh settings, leaves the quotes unpaired.
  apply_ignore(tex, "'");
  EXPECT_TRUE(tex.ignore_apostrophe);
  EXPECT_TRUE(tex.ignore_backquote);

  Settings lisp;
  apply_lisp_preset(lisp);
  apply_ignore(lisp, "'");
  EXPECT_TRUE(lisp.ignore_apostrophe);
  EXPECT_FALSE(lisp.ignore_backquote);
}

// The rows that give nullptr mark the limits: a leading dot is no extension, a section starts with
// 1 to 9 and goes on in letters only, and a longer ending such as "tex~" is no match.
TEST(PresetForFileName, ExtensionsInAnyCase) {
  const struct {
    const char* name;
    PresetFunction preset;
  } cases[] = {
      {"a.tex", apply_tex_preset},
      {"dir/A.LTX", apply_tex_preset},
      {"a.sty", apply_tex_preset},
      {"a.cls", apply_tex_preset},
      {"a.dtx", apply_tex_preset},
      {"a.ins", apply_tex_preset},
      {"refs.bib", apply_bibtex_preset},
      {"init.el", apply_lisp_preset},
      {"a.lisp", apply_lisp_preset},
      {"a.lsp", apply_lisp_preset},
      {"a.cl", apply_lisp_preset},
      {"a.scm", apply_lisp_preset},
      {"a.ss", apply_lisp_preset},
      {"a.rkt", apply_lisp_preset},
      {"ls.1", apply_nroff_preset},
      {"x.9", apply_nroff_preset},
      {"x.1p", apply_nroff_preset},
      {"x.3pm", apply_nroff_preset},
      {"x.3SSL", apply_nroff_preset},
      {"x.man", apply_nroff_preset},
      {"x.mdoc", apply_nroff_preset},
      {"x.texi", apply_texinfo_preset},
      {"x.texinfo", apply_texinfo_preset},
      {"x.txi", apply_texinfo_preset},
      {"x.mss", apply_scribe_preset},
      {"x.txt", nullptr},
      {"x", nullptr},
      {".tex", nullptr},
      {"dir/.bib", nullptr},
      {"d.tex/x", nullptr},
      {"x.0", nullptr},
      {"x.10", nullptr},
      {"x.1.gz", nullptr},
      {"x.", nullptr},
      {"", nullptr},
      {"x.tex~", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preset_for_file_name(c.name), c.preset) << "name [" << c.name << "]";
  }
}

TEST(PresetKeepingSwitches, TheSwitchesGivenSinceTheLastLanguageOption) {
  Settings s;
  apply_ignore(s, "$(");
  s.no_quote_check = false;
  // Done by hand as apply() does for "-quote-check": the flag and its note in given have to be set
  // together, or the preset would win.
  s.given.quote_check = 0;
  // A copy takes the preset, so that s still carries its switches for the second half of the test.
  Settings tex = s;
  apply_preset_keeping_switches(tex, apply_tex_preset);
  EXPECT_EQ(tex.mode, Mode::kTeX);
  // The TeX preset turns ignore_dollar off, so true here shows that the "$" was applied again
  // after it.
  EXPECT_TRUE(tex.ignore_dollar);
  EXPECT_TRUE(tex.ignore_paren);
  EXPECT_FALSE(tex.no_quote_check);
  // No page switch was given, so the value left by the preset stands.
  EXPECT_TRUE(tex.no_page_reset);
  // A language option forgets them.
  apply_lisp_preset(s);
  // A preset called directly clears the notes, and so the TeX preset applied next finds nothing to
  // put back.
  EXPECT_EQ(s.given, Settings::Given{});
  Settings later = s;
  apply_preset_keeping_switches(later, apply_tex_preset);
  EXPECT_FALSE(later.ignore_paren);
  EXPECT_FALSE(later.ignore_dollar);
}

TEST(Presets, WhatSurvivesAndWhatIsReset) {
  Settings s;
  s.paragraph_reset = true;
  s.nested = false;
  s.no_page_reset = false;
  apply_tex_preset(s);
  EXPECT_TRUE(s.paragraph_reset);
  EXPECT_FALSE(s.nested);
  // Set to false above and not noted in given, so the preset returns it to true, while nested and
  // paragraph_reset keep their values.
  EXPECT_TRUE(s.no_page_reset);
  EXPECT_TRUE(s.pair_quotes);
  apply_lisp_preset(s);
  // Carried over from the TeX preset: neither reset_settings() nor the Lisp preset writes
  // pair_quotes, so the result depends on which preset ran before.
  EXPECT_TRUE(s.pair_quotes);
  EXPECT_TRUE(s.ignore_angle);
  EXPECT_EQ(s.mode, Mode::kLisp);

  Settings bib;
  apply_bibtex_preset(bib);
  EXPECT_FALSE(bib.ignore_at);
  EXPECT_FALSE(bib.ignore_dollar);
  EXPECT_EQ(bib.mode, Mode::kBibTeX);

  Settings texinfo;
  apply_texinfo_preset(texinfo);
  EXPECT_TRUE(texinfo.ignore_backslash);
  EXPECT_FALSE(texinfo.ignore_at);
  EXPECT_EQ(texinfo.mode, Mode::kTeXinfo);
}

TEST(Presets, StrictSurvivesEveryPresetAndItsNoForm) {
  for (const PresetFunction preset :
       {apply_bibtex_preset, apply_lisp_preset, apply_nroff_preset, apply_scribe_preset,
        apply_tex_preset, apply_texinfo_preset, reset_settings}) {
    // Both values are tried, so a preset that forces strict either way fails in one of the two
    // rounds.
    for (const bool strict : {false, true}) {
      Settings s;
      s.strict = strict;
      preset(s);
      EXPECT_EQ(s.strict, strict);
      // Runs the preset a second time on settings it has already changed, now by the path that
      // saves and restores given.
      apply_preset_keeping_switches(s, preset);
      EXPECT_EQ(s.strict, strict);
    }
  }
}

}  // namespace
}  // namespace pairscan
