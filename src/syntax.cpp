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

bool is_bracket(int c) {
  return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == '<' ||
         c == '>';
}

// Takes the next character where it is expected.
bool take_if(Reader& reader, int expected) {
  if (reader.peek_char() != expected) return false;
  reader.get_char();
  return true;
}

// Whether what follows a quote character shows it opens nothing: white
// space or the end, or a mark of punctuation or two dashes or more before
// white space or the end.
bool names_a_character(Reader& reader) {
  const auto ends_a_word = [](int c) { return c == kEndOfInput || is_white(c); };
  const int first = reader.peek_char();
  if (ends_a_word(first)) return true;
  if (first != '.' && first != ',' && first != ';' && first != ':' && first != '-') return false;
  // Dashes run on to the end of a box's corner, as in "`----".
  constexpr int kMost = 16;
  std::array<int, kMost> read{};
  int count = 0;
  read[count++] = reader.get_char();
  while (first == '-' && count < kMost && reader.peek_char() == '-')
    read[count++] = reader.get_char();
  const bool alone = ends_a_word(reader.peek_char()) && (first != '-' || count >= 2);
  while (count > 0) reader.unget_char(read[--count]);
  return alone;
}

bool is_roman_digit(int c) {
  return c == 'i' || c == 'v' || c == 'x' || c == 'I' || c == 'V' || c == 'X';
}

bool is_lower(int c) { return c >= 'a' && c <= 'z'; }

// The vowels that TeX's \" puts an umlaut on, as in J"org.
bool is_umlaut_vowel(int c) {
  switch (c | 0x20) {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'y':
      return is_letter(c);
    default:
      return false;
  }
}

int decimal_value(const uint8_t* from, const uint8_t* to) {
  int value = 0;
  for (; from != to; ++from) value = value * 10 + (*from - '0');
  return value;
}

// The value of up to four roman digits; 0 where they make no number.
uint8_t roman_value(const uint8_t* from, const uint8_t* to) {
  const auto digit = [](uint8_t c) {
    switch (c | 0x20) {
      case 'i':
        return 1;
      case 'v':
        return 5;
      default:
        return 10;
    }
  };
  int value = 0;
  for (const uint8_t* p = from; p != to; ++p) {
    const int here = digit(*p);
    value += p + 1 != to && digit(p[1]) > here ? -here : here;
  }
  return static_cast<uint8_t>(value > 0 ? value : 0);
}

// Whether label comes right after last in a list, or repeats it (a slip
// of the numbering, no bracket's): 2) after 1) or 1c), 3b) after 3a), c)
// after b), iii) after ii).
bool goes_on_from(const ListLabel& last, const ListLabel& label) {
  const auto next_or_same = [](int before, int after) {
    return after == before + 1 || after == before;
  };
  if (label.number >= 0) {
    if (label.letter == 0) return last.number >= 0 && next_or_same(last.number, label.number);
    return (last.number == label.number && next_or_same(last.letter, label.letter)) ||
           (last.number + 1 == label.number && label.letter == 'a');
  }
  if (label.letter != 0 && last.number < 0 && last.letter != 0 &&
      next_or_same(last.letter, label.letter)) {
    return true;
  }
  return label.roman != 0 && last.roman != 0 && last.roman_upper == label.roman_upper &&
         next_or_same(last.roman, label.roman);
}

// Whether label is the first of a list: 0), 1), a), A), i), I).
bool starts_a_list(const ListLabel& label) {
  if (label.number >= 0) return label.number <= 1 && label.letter == 0;
  return label.letter == 'a' || label.letter == 'A' || label.roman == 1;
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
  // A docstrip guard ("%<class>code") may begin the comment, or one of the
  // comments of a block, and hold code.
  if (size != 0 && data[0] == '<') return false;
  const uint8_t* const end = data + size;
  for (const uint8_t* angle = data; (angle = static_cast<const uint8_t*>(std::memchr(
                                         angle, '<', static_cast<size_t>(end - angle)))) != nullptr;
       ++angle) {
    if (angle != data && angle[-1] == '%') return false;
  }
  // A suppression comment's colon is rarer than any letter of it.
  constexpr std::string_view kName = "pairscan";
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

namespace {

// is_list_label, where in_a_list says whether a label at the start of a
// line must be the first of a list or go on from the one before it.
bool ends_list_label(const uint8_t* begin, const uint8_t* closer, bool begin_starts_line,
                     std::array<ListLabel, 2>& last, bool in_a_list) {
  // Up to five letters and digits before the parenthesis.
  const uint8_t* p = closer;
  while (p != begin && closer - p < 5 && (is_letter(p[-1]) || is_digit(p[-1]))) --p;
  const auto length = static_cast<size_t>(closer - p);
  if (length == 0 || (p != begin && (is_letter(p[-1]) || is_digit(p[-1])))) return false;
  size_t digits = 0, roman = 0, upper_roman = 0;
  while (digits < length && is_digit(p[digits])) ++digits;
  for (const uint8_t* q = p; q != closer; ++q) {
    roman += is_roman_digit(*q) ? 1 : 0;
    upper_roman += *q == 'I' || *q == 'V' || *q == 'X' ? 1 : 0;
  }
  ListLabel label;
  bool part = false;
  if (digits == length && length <= 3) {
    label.number = static_cast<int16_t>(decimal_value(p, closer));
  } else if (digits >= 1 && digits <= 2 && length == digits + 1 && is_lower(closer[-1])) {
    // A numbered item's part, as in "3b)".
    label.number = static_cast<int16_t>(decimal_value(p, closer - 1));
    label.letter = closer[-1];
    part = true;
  } else if (length == 1 && is_letter(*p)) {
    label.letter = *p;
  } else if (roman != length || length > 4) {
    return false;
  }
  if (roman == length && (upper_roman == 0 || upper_roman == length)) {
    label.roman = roman_value(p, closer);
    label.roman_upper = upper_roman != 0;
  }
  if (label.number < 0 && label.letter == 0 && label.roman == 0) return false;

  const uint8_t* q = p;
  while (q != begin && (q[-1] == ' ' || q[-1] == '\t')) --q;
  const bool line_start = q == begin ? begin_starts_line : q[-1] == '\n' || q[-1] == '\r';
  const bool in_text = !line_start && q != p;
  ListLabel& last_of_its_kind = last[label.number >= 0 ? 0 : 1];
  bool accepted = line_start && (!in_a_list || part || starts_a_list(label) ||
                                 goes_on_from(last_of_its_kind, label));
  if (in_text) {
    accepted = part || goes_on_from(last_of_its_kind, label) ||
               (q != begin && q[-1] == ':' && starts_a_list(label));
  }
  if (accepted) last_of_its_kind = label;
  return accepted;
}

}  // namespace

bool is_list_label(const uint8_t* begin, const uint8_t* closer, bool begin_starts_line,
                   std::array<ListLabel, 2>& last) {
  return ends_list_label(begin, closer, begin_starts_line, last, true);
}

bool is_list_label(const uint8_t* begin, const uint8_t* closer, bool begin_starts_line) {
  std::array<ListLabel, 2> none{};
  return ends_list_label(begin, closer, begin_starts_line, none, false);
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

void on_prose_backquote(Checker& checker) {
  static constexpr Reader::StopBytes kLineFeed("\n");
  Reader& reader = checker.reader;
  Toggles& toggles = checker.toggles;
  const int next = reader.peek_char();
  if (reader.prev_char == '\n' && next == '`') {
    const Position start = reader.position;
    reader.get_char();
    if (take_if(reader, '`')) {
      // A fence, and the words after it (the language of the code).
      toggles.in_code_fence = !toggles.in_code_fence;
      toggles.code_fence_start = start;
      reader.skip_until(kLineFeed);
      return;
    }
    reader.unget_char('`');
  }
  if (toggles.in_code_fence) return;
  if (!prose_backquote_open(checker)) {
    // One or two backquotes that open nothing: the characters named, as in
    // "a spurious `." or "instead of `` when".
    if (next == '`') {
      reader.get_char();
      const bool alone = names_a_character(reader);
      reader.unget_char('`');
      if (alone) {
        reader.get_char();
        return;
      }
    } else if (names_a_character(reader)) {
      return;
    }
  }
  on_backquote(checker);
}

void on_prose_escaped_backquote(Checker& checker) {
  closes_prose_backquote(checker, checker.reader.position, true);
}

void on_prose_escaped_bracket(Checker& checker) {
  constexpr size_t kLongestName = 24;
  Reader& reader = checker.reader;
  std::array<int, kLongestName + 1> read;
  size_t count = 0;
  while (count < read.size()) {
    const int c = reader.get_char();
    read[count++] = c;
    if (c == ']') return;
    if (c == kEndOfInput || c == '\n' || c == '[' || c == '\\') break;
  }
  while (count > 0) reader.unget_char(read[--count]);
}

void on_prose_double_quote(Checker& checker) {
  if (checker.toggles.in_code_fence) return;
  Reader& reader = checker.reader;
  const int next = reader.peek_char();
  if (is_letter(reader.prev_char) && is_umlaut_vowel(next)) return;
  if (is_bracket(next)) {
    reader.get_char();
    if (take_if(reader, '"')) return;
    reader.unget_char(next);
  }
  on_double_quote(checker);
}

}  // namespace pairscan
