// Report lines as JSON objects, one a line: the location as numbers, a
// stable code for the kind of line, the message as the text report has it,
// whether it counts toward the exit status, and the opener that a mismatch
// names.
#pragma once

#include <cstdint>
#include <string_view>

#include "reader.hpp"

namespace pairscan {

class OutputStream;

enum class ReportKind : uint8_t {
  kOverflow,
  kUnderflow,
  kMismatch,
  kLeftOpen,   // an opener dropped where a BibTeX entry starts or a string ends
  kUnclosed,   // the count of openers still open at the end of a unit
  kUnmatched,  // an opener still open at the end of a unit
  kMathEmptyLine,
  kMathPageBreak,
  kPushbackOverflow,
  kUnclosedRegion,  // a string, comment or verbatim text still open at the end of a unit
  kIndentation,     // where the layout shows a form or group to go wrong, in a unit with a problem
  kStringBrackets,  // a closer that pairs with no opener in the text of a string
};

std::string_view kind_code(ReportKind kind);
// Whether a line of the kind adds to the error count; under strict the
// openers listed at the end of a unit do too.
bool counts_toward_status(ReportKind kind, bool strict);

// Writes text as the characters of a JSON string, quotes included: the
// bytes of valid UTF-8 as they are, the quote, the backslash and the
// control characters escaped, and every byte that is no part of valid
// UTF-8 as \u00XX with its value.
[[gnu::noinline]] void write_json_string(OutputStream& out, std::string_view text);

struct JsonLocation {
  const Position& at;
  int64_t distance;  // back from the character that the line is about
};

// Writes the JSON object of the report line text (line feed included),
// whose location text is location_length bytes long and is that of where;
// counted says whether it adds to the error count; opener is the one a
// mismatch names, or nullptr.
[[gnu::noinline]] void write_json_report(OutputStream& out, std::string_view label, ReportKind kind,
                                         bool counted, std::string_view text,
                                         size_t location_length, const JsonLocation& where,
                                         const JsonLocation* opener);

}  // namespace pairscan
