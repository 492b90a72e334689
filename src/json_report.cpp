/*
 * Turns one report line into a JSON object and writes it piece by piece, straight to the output
 * stream, with no object built in between. write_json_report sets the order of the fields: the
 * label and the message go through write_json_string, the positions through write_location, and
 * the kind through kind_code. Names, commas and braces are literal fragments, so the calls must
 * keep their order for the result to be JSON. Nothing is kept from one call to the next.
 */
#include "json_report.hpp"

#include <array>

#include "output.hpp"

namespace pairscan {

// The codes go out between quotes without escaping, so a code must hold no quote, backslash or
// control character.
std::string_view kind_code(ReportKind kind) {
  switch (kind) {
    case ReportKind::kOverflow:
      return "overflow";
    case ReportKind::kUnderflow:
      return "underflow";
    case ReportKind::kMismatch:
      return "mismatch";
    case ReportKind::kLeftOpen:
      return "left-open";
    case ReportKind::kUnclosed:
      return "unclosed";
    case ReportKind::kUnmatched:
      return "unmatched";
    case ReportKind::kMathEmptyLine:
      return "math-empty-line";
    case ReportKind::kMathPageBreak:
      return "math-page-break";
    case ReportKind::kPushbackOverflow:
      return "pushback-overflow";
    case ReportKind::kUnclosedRegion:
      return "unclosed-region";
    case ReportKind::kIndentation:
      return "indentation";
    case ReportKind::kStringBrackets:
      return "string-brackets";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

bool counts_toward_status(ReportKind kind, bool strict) {
  // Four kinds count whatever strict says. kUnclosed stays out even under strict, since it sums up
  // openers that kUnmatched lists one by one.
  return kind == ReportKind::kOverflow || kind == ReportKind::kUnderflow ||
         kind == ReportKind::kMismatch || kind == ReportKind::kLeftOpen ||
         (strict && (kind == ReportKind::kUnmatched || kind == ReportKind::kUnclosedRegion ||
                     kind == ReportKind::kStringBrackets));
}

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when the byte
// there begins none: overlong forms, surrogates and values above U+10FFFF
// are not valid.
size_t utf8_length(std::string_view text, size_t i) {
  const auto byte = [&text](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i);
  size_t length;
  unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
  // 0xc0 and 0xc1 could begin only overlong forms, so two-byte sequences start at 0xc2.
  if (first >= 0xc2 && first <= 0xdf) {
    length = 2;
  } else if (first >= 0xe0 && first <= 0xef) {
    length = 3;
    // Narrower second bytes shut out what the first byte alone lets through: after 0xe0, values
    // below U+0800; after 0xed, the surrogates from U+D800 on.
    if (first == 0xe0) low = 0xa0;
    if (first == 0xed) high = 0x9f;
  } else if (first >= 0xf0 && first <= 0xf4) {
    length = 4;
    // After 0xf0 a lower second byte would give a value below U+10000, and after 0xf4 a higher one
    // a value above U+10FFFF.
    if (first == 0xf0) low = 0x90;
    if (first == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // Must come before the later bytes are read: a sequence cut short by the end of text is invalid.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
  }
  return length;
}

void write_byte_escape(OutputStream& out, unsigned char c) {
  constexpr char kHex[] = "0123456789abcdef";
  const std::array<char, 6> escape = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
  out.write({escape.data(), escape.size()});
}

// The name carries its own quotes, colon and any leading comma.
void write_number_field(OutputStream& out, std::string_view name, int64_t value) {
  out.write(name);
  out.put_decimal(value);
}

void write_location(OutputStream& out, const JsonLocation& where) {
  write_number_field(out, "\"line\":", where.at.line);
  write_number_field(out, ",\"column\":", where.at.column);
  write_number_field(out, ",\"offset\":", where.at.offset);
  write_number_field(out, ",\"distance\":", where.distance);
}

}  // namespace

void write_json_string(OutputStream& out, std::string_view text) {
  out.put('"');
  // No step in the loop header: each branch moves i on by what it consumed.
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = utf8_length(text, i);
      if (length == 0) {
        // Only this byte is consumed, and the next is judged afresh: a lone 0xe2 0x82 comes out as
        // two escapes.
        write_byte_escape(out, c);
        ++i;
      } else {
        out.write(text.substr(i, length));
        i += length;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out.write("\\\"");
        break;
      case '\\':
        out.write("\\\\");
        break;
      case '\n':
        out.write("\\n");
        break;
      case '\r':
        out.write("\\r");
        break;
      case '\t':
        out.write("\\t");
        break;
      case '\b':
        out.write("\\b");
        break;
      case '\f':
        out.write("\\f");
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          write_byte_escape(out, c);
        } else {
          out.put(static_cast<char>(c));
        }
    }
  }
  out.put('"');
}

// Needs text to hold at least location_length + 2 bytes, or the unsigned subtraction wraps. For
// "t:1:5:5:delimiter ..." with location_length 7, the message starts at byte 8.
void write_json_report(OutputStream& out, std::string_view label, ReportKind kind, bool counted,
                       std::string_view text, size_t location_length, const JsonLocation& where,
                       const JsonLocation* opener) {
  // The message follows the location text and its colon, up to the line
  // feed.
  const std::string_view message =
      text.substr(location_length + 1, text.size() - location_length - 2);
  out.write("{\"file\":");
  write_json_string(out, label);
  out.put(',');
  write_location(out, where);
  out.write(",\"kind\":\"");
  out.write(kind_code(kind));
  out.write(counted ? "\",\"counted\":true,\"message\":" : "\",\"counted\":false,\"message\":");
  write_json_string(out, message);
  // Without an opener the field is left out, not written as null.
  if (opener != nullptr) {
    out.write(",\"opener\":{");
    write_location(out, *opener);
    out.put('}');
  }
  out.write("}\n");
}

}  // namespace pairscan
