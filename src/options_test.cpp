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
  EXPECT_EQ(compare_nocase("ab", "abc", 5), -1);
  EXPECT_EQ(compare_nocase("abc", "ab", 5), 1);
  EXPECT_EQ(compare_nocase("", "", 5), 0);
  // Bytes compare unsigned, and nothing outside A to Z folds.
  EXPECT_EQ(compare_nocase("\xc9", "\xe9", 1), -1);
  EXPECT_EQ(compare_nocase("[", "{", 1), -1);
}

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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_option(c.word), std::string_view(c.option)) << "word [" << c.word << "]";
  }
}

struct CommandLine {
  explicit CommandLine(std::initializer_list<const char*> args) : words(args) {}
  int run_option(Checker& checker, size_t at) {
    int index = static_cast<int>(at);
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
  EXPECT_EQ(line.run_option(*checker, 1), 2);
  EXPECT_EQ(checker->settings.mode, Mode::kNone);
  EXPECT_TRUE(checker->settings.ignore_dollar);
}

TEST(ApplyIgnore, GroupsAndQuoteCoupling) {
  Settings s;
  apply_ignore(s, "LG");
  EXPECT_TRUE(s.ignore_angle);
  EXPECT_FALSE(s.ignore_paren);

  Settings plain;
  apply_ignore(plain, "x");
  Settings untouched;
  EXPECT_EQ(plain, untouched);

  Settings tex;
  apply_tex_preset(tex);
  apply_ignore(tex, "'");
  EXPECT_TRUE(tex.ignore_apostrophe);
  EXPECT_TRUE(tex.ignore_backquote);

  Settings lisp;
  apply_lisp_preset(lisp);
  apply_ignore(lisp, "'");
  EXPECT_TRUE(lisp.ignore_apostrophe);
  EXPECT_FALSE(lisp.ignore_backquote);
}

TEST(Presets, WhatSurvivesAndWhatIsReset) {
  Settings s;
  s.paragraph_reset = true;
  s.nested = false;
  s.no_page_reset = false;
  apply_tex_preset(s);
  EXPECT_TRUE(s.paragraph_reset);
  EXPECT_FALSE(s.nested);
  EXPECT_TRUE(s.no_page_reset);
  EXPECT_TRUE(s.pair_quotes);
  apply_lisp_preset(s);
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

}  // namespace
}  // namespace pairscan
