#include "texts.hpp"

#include <array>

#include "checker.hpp"

namespace pairscan {

namespace {

using namespace std::string_view_literals;

// The sv suffix makes the deduced element type std::string_view, which the span parameter of
// print_lines needs.
constexpr std::array version_lines = {
    "This is "sv, "pairscan"sv, " version "sv, "3.3 [23-Oct-1999]"sv, "\n"sv, "\n"sv,
};

constexpr std::string_view kUsageHead = "Usage:\n\t";
constexpr std::array usage_tail = {
    "\t[ -? ] [ -author ] [ -BibTeX ] [ -copyright ]\n"sv,
    "\t\t\t[ -error-file filename ] [ -help ]\n"sv,
    "\t\t\t[ -ignore delimiters ] [ -Lisp ] [ -nested ]\n"sv,
    "\t\t\t[ -no-BibTeX ] [ -no-Lisp ] [ -no-nested ]\n"sv,
    "\t\t\t[ -no-Nroff ] [ -no-page-reset ]\n"sv,
    "\t\t\t[ -no-paragraph-reset ] [ -no-quote-check ]\n"sv,
    "\t\t\t[ -no-Scribe ] [ -no-TeX ] [ -no-TeXinfo ]\n"sv,
    "\t\t\t[ -Nroff ] [ -output-file filename ]\n"sv,
    "\t\t\t[ -page-reset ] [ -paragraph-reset ]\n"sv,
    "\t\t\t[ -quote-check ] [ -Scribe ] [ -TeX ]\n"sv,
    "\t\t\t[ -TeXinfo ] [ -version ]\n"sv,
    "\t\t\t[files or <infile] [>outfile]\n"sv,
};

constexpr std::array help_lines = {
    "On UNIX systems, try\n"sv,        "\tman "sv, "pairscan"sv, "\n"sv,
    "for a detailed description.\n"sv, "\n"sv,
};

constexpr std::array author_lines = {
    "Author:\n"sv,
    "\tThe pairscan developers\n"sv,
    "\tNo postal address: pairscan is\n"sv,
    "\twritten and maintained by its\n"sv,
    "\tcontributors. Report problems and\n"sv,
    "\tsend changes through the issue\n"sv,
    "\ttracker of the project's source\n"sv,
    "\trepository.\n"sv,
    "\tTel: none\n"sv,
    "\tFAX: none\n"sv,
    "\tEmail: none\n"sv,
    "\tWWW URL: none\n"sv,
    "\n"sv,
};

constexpr std::array copyright_lines = {
    "Copyright (c) 2026 The pairscan developers; see the file LICENSE.\n"sv,
    "\t*********************************************\n"sv,
    "\t*********************************************\n"sv,
    "\t***  Free software under the MIT License  ***\n"sv,
    "\t*********************************************\n"sv,
    "\t*********************************************\n"sv,
    "\n"sv,
};

// When the two streams differ, the report is flushed first, so that output already buffered there
// goes out ahead of the message.
void print_to_messages(Checker& checker, std::span<const std::string_view> lines) {
  if (checker.message_stream != checker.report_stream) checker.report_stream->flush();
  print_lines(*checker.message_stream, lines);
  checker.message_stream->flush();
}

// An empty lead drops the whole extra line, and word with it. Otherwise lead must end in an open
// bracket, which is closed here: "Missing value for option [" and "-ignore" give "Missing value
// for option [-ignore]".
void show_usage_with(Checker& checker, std::string_view lead, std::string_view word) {
  // The banner comes first, and printing it also flushes a separate report stream, so the direct
  // writes below need no flush before them.
  show_version(checker);
  OutputStream& out = *checker.message_stream;
  if (!lead.empty()) {
    out.write(lead);
    out.write(word);
    out.write("]\n");
  }
  // The program name goes in the slot after "Usage:" and a tab.
  out.write(kUsageHead);
  out.write(checker.program_name);
  print_lines(out, usage_tail);
  out.flush();
}

}  // namespace

// Nothing is put between the elements, so each text must carry its own newline; this lets one
// printed line be built from several elements, as in version_lines.
void print_lines(OutputStream& stream, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) stream.write(line);
}

void show_version(Checker& checker) { print_to_messages(checker, version_lines); }

void show_usage(Checker& checker, std::string_view unrecognized) {
  show_usage_with(checker, unrecognized.empty() ? "" : "Unrecognized option [", unrecognized);
}

void show_missing_value(Checker& checker, std::string_view option_word) {
  show_usage_with(checker, "Missing value for option [", option_word);
}

void show_help(Checker& checker) {
  // Called without a word, so the banner and the usage lines appear with no complaint about an
  // option.
  show_usage(checker);
  print_to_messages(checker, help_lines);
}

void show_author(Checker& checker) { print_to_messages(checker, author_lines); }

void show_copyright(Checker& checker) { print_to_messages(checker, copyright_lines); }

}  // namespace pairscan
