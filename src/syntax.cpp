#include "syntax.hpp"

#include <array>
#include <cstring>
#include <string_view>

#include "char_class.hpp"
#include "checker.hpp"
#include "handlers.hpp"
#include "stacks.hpp"
#include "steps.hpp"

namespace pairscan {

namespace {

enum class Marker { kNone, kIgnore, kOff, kOn };

// Reads on after a "p" for the rest of "pairscan:", blanks and the word of
// a suppression comment; gives back all of it where it is none.
Marker read_marker(Reader& reader) {
  constexpr std::string_view kRest = "airscan:";
  constexpr size_t kMost = 48;
  std::array<int, kMost> read;
  size_t count = 0;
  const auto give_back = [&reader, &read, &count] {
    while (count > 0) reader.unget_char(read[--count]);
    return Marker::kNone;
  };
  const auto next = [&reader, &read, &count] {
    const int c = reader.get_char();
    read[count++] = c;
    return c;
  };
  for (const char expected : kRest) {
    if (next() != expected) return give_back();
  }
  int c = next();
  while ((c == ' ' || c == '\t') && count < 32) c = next();
  std::array<char, 8> word{};
  size_t length = 0;
  while (is_letter(c) && length < word.size()) {
    word[length++] = static_cast<char>(c);
    c = next();
  }
  if (is_letter(c)) return give_back();
  // The character after the word is no part of the comment's marker.
  reader.unget_char(read[--count]);
  const std::string_view name(word.data(), length);
  if (name == "ignore") return Marker::kIgnore;
  if (name == "off") return Marker::kOff;
  if (name == "on") return Marker::kOn;
  return give_back();
}

// Skips everything up to and including "pairscan: on", or to the end.
void skip_silenced_region(Reader& reader) {
  static constexpr Reader::StopBytes kMarkerStart("p");
  for (;;) {
    if (reader.skip_until(kMarkerStart) == kEndOfInput) return;
    reader.get_char();
    if (read_marker(reader) == Marker::kOn) return;
  }
}

bool is_roman_digit(int c) {
  return c == 'i' || c == 'v' || c == 'x' || c == 'I' || c == 'V' || c == 'X';
}

}  // namespace

void skip_line_comment(Checker& checker) {
  static constexpr Reader::StopBytes kStops("\np");
  Reader& reader = checker.reader;
  for (;;) {
    if (reader.skip_until(kStops) != 'p') return;
    reader.get_char();
    switch (read_marker(reader)) {
      case Marker::kIgnore:
        silence_current_line(checker);
        break;
      case Marker::kOff:
        skip_silenced_region(reader);
        break;
      case Marker::kOn:
      case Marker::kNone:
        break;
    }
  }
}

void on_string(Checker& checker) {
  static constexpr Reader::StopBytes kStops("\"\\");
  Reader& reader = checker.reader;
  const Position start = reader.position;
  for (;;) {
    const int c = reader.skip_until(kStops);
    if (c == kEndOfInput) break;
    reader.get_char();
    if (c == '"') return;
    // A backslash escapes the character after it, a double quote or a line
    // end alike.
    if (reader.get_char() == kEndOfInput) break;
  }
  report_unclosed_region(checker, start, "string \"");
}

void on_line_comment(Checker& checker) {
  skip_line_comment(checker);
  // The line feed ends the comment, read here: the comment's last
  // character, were it an escape character, escapes nothing.
  Reader& reader = checker.reader;
  if (reader.peek_char() == '\n') {
    reader.get_char();
    on_newline(checker);
  }
}

bool holds_nothing_comments_read(const uint8_t* data, size_t size) {
  if (std::memchr(data, '\r', size) != nullptr) return false;
  // A suppression comment's colon is rarer than any letter of it.
  constexpr std::string_view kName = "pairscan";
  const uint8_t* const end = data + size;
  for (const uint8_t* colon = data; (colon = static_cast<const uint8_t*>(std::memchr(
                                         colon, ':', static_cast<size_t>(end - colon)))) != nullptr;
       ++colon) {
    if (colon - data >= static_cast<ptrdiff_t>(kName.size()) &&
        std::memcmp(colon - kName.size(), kName.data(), kName.size()) == 0) {
      return false;
    }
  }
  return true;
}

bool plain_line_comment(const uint8_t* data, size_t from, size_t to) {
  // After a comment that ends in an escape character the line feed is read
  // by on_line_comment, which knows it for no escaped one.
  return !comment_ends_in_escape(data, from, to) &&
         holds_nothing_comments_read(data + from, to - from);
}

bool is_list_label(const uint8_t* begin, const uint8_t* closer, bool begin_starts_line) {
  // One letter, up to three digits, or up to four roman digits.
  const uint8_t* p = closer;
  size_t letters = 0, digits = 0, roman = 0, length = 0;
  while (p != begin && length < 5 && (is_letter(p[-1]) || is_digit(p[-1]))) {
    --p;
    ++length;
    letters += is_letter(*p) ? 1 : 0;
    digits += is_digit(*p) ? 1 : 0;
    roman += is_roman_digit(*p) ? 1 : 0;
  }
  const bool label =
      (length == 1) || (digits == length && length <= 3) || (roman == length && length <= 4);
  if (length == 0 || !label || letters + digits != length) return false;
  while (p != begin && (p[-1] == ' ' || p[-1] == '\t')) --p;
  return p == begin ? begin_starts_line : p[-1] == '\n' || p[-1] == '\r';
}

bool is_emoticon(const uint8_t* begin, const uint8_t* closer) {
  const uint8_t* p = closer;
  if (p != begin && p[-1] == '-') --p;
  // The nose as a manual page writes a minus sign: ":\-)".
  if (p != closer && p != begin && p[-1] == '\\') --p;
  return p != begin && (p[-1] == ':' || p[-1] == ';');
}

void on_prose_less_than(Checker& checker) {
  if (prose_angle_opens(checker.reader.peek_char())) on_open_angle(checker);
}

void on_prose_greater_than(Checker& checker) {
  if (prose_angle_closes(checker)) on_close_angle(checker);
}

}  // namespace pairscan
