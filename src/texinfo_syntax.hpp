// Texinfo and Scribe under -syntax: comments, ignored and verbatim text,
// blocks of code, the delimiters that commands take as characters, and the
// at sign that stands for itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "char_class.hpp"
#include "handlers.hpp"

namespace pairscan {

class Checker;

// After an escaping at sign, the letter that begins a Texinfo command with
// work (see TexinfoCommand).
void on_texinfo_command(Checker& checker);

// After an escaping at sign, the letter that begins a Scribe command:
// "@begin(comment)" and "@begin(verbatim)" begin a block up to the
// matching "@end", and "@comment" takes its delimited argument as a
// comment.
void on_scribe_command(Checker& checker);

// After an escaping at sign, a second at sign: the pair stands for an at
// sign, and the character after it is read as though no escape came
// before it.
void on_doubled_at_sign(Checker& checker);

// What a Texinfo command does to the text after it.
enum class TexinfoCommand {
  kOther,
  kComment,         // "@c" and "@comment": the rest of the line
  kIgnoredBlock,    // "@ignore": up to its "@end" line, nesting
  kVerbatimBlock,   // "@verbatim": up to its "@end" line
  kVerb,            // "@verb{<c>...<c>}"
  kCodeBlock,       // "@example" and its kind: quotes in it are characters
  kEnd,             // "@end", which may end a block of code
  kTakesCharacter,  // "@samp" and its kind: a delimiter alone as the argument is a character
};

// The longest command name looked at; a longer one is kOther.
constexpr size_t kLongestTexinfoCommand = 16;

// Whether name is word: the comparison that the look-ahead below makes
// for every command, written out so that it compiles to a few compares.
constexpr bool is_name(std::string_view name, std::string_view word) {
  if (name.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (name[i] != word[i]) return false;
  }
  return true;
}

inline TexinfoCommand texinfo_command(std::string_view name) {
  using C = TexinfoCommand;
  switch (name[0]) {
    case 'a':
      return is_name(name, "asis") ? C::kTakesCharacter : C::kOther;
    case 'c':
      if (is_name(name, "c") || is_name(name, "comment")) return C::kComment;
      return is_name(name, "code") ? C::kTakesCharacter : C::kOther;
    case 'e':
      if (is_name(name, "end")) return C::kEnd;
      return is_name(name, "example") ? C::kCodeBlock : C::kOther;
    case 'i':
      return is_name(name, "ignore") ? C::kIgnoredBlock : C::kOther;
    case 'k':
      return is_name(name, "kbd") || is_name(name, "key") ? C::kTakesCharacter : C::kOther;
    case 'l':
      return is_name(name, "lisp") ? C::kCodeBlock : C::kOther;
    case 'r':
    case 't':
    case 'w':
      return name.size() == 1 ? C::kTakesCharacter : C::kOther;
    case 's':
      if (is_name(name, "samp")) return C::kTakesCharacter;
      return is_name(name, "smallexample") || is_name(name, "smalllisp") ? C::kCodeBlock
                                                                         : C::kOther;
    case 'v':
      if (is_name(name, "verb")) return C::kVerb;
      return is_name(name, "verbatim") ? C::kVerbatimBlock : C::kOther;
    default:
      return C::kOther;
  }
}

// Where the text of a comment begins after an escaping at sign, whose
// command's name is next(1) on: the k of next(k) after "@c" or "@comment"
// and its name; 0 where the command is no comment, kNotKnownHere where
// next cannot tell.
template <typename Lookahead>
[[gnu::always_inline]] inline int texinfo_comment_text(Lookahead&& next) {
  std::array<char, kLongestTexinfoCommand> name{};
  size_t length = 0;
  int k = 1;
  int c = next(k);
  for (; is_letter(c); c = next(++k)) {
    if (length == name.size()) return 0;
    name[length++] = static_cast<char>(c);
  }
  if (c == kNotKnownHere) return kNotKnownHere;
  const bool comment =
      length != 0 && texinfo_command({name.data(), length}) == TexinfoCommand::kComment;
  return comment ? k : 0;
}

// Whether a character is a delimiter that a command may take as a
// character (see kTakesCharacter).
inline bool is_delimiter_character(int c) {
  constexpr std::string_view kDelimiters = "()[]<>`'\"";
  return c >= 0 && kDelimiters.find(static_cast<char>(c)) != std::string_view::npos;
}

// Whether next(k) on spells rest (in any case where any_case) and no
// letter follows: 1 or 0, or kNotKnownHere.
template <typename Lookahead>
[[gnu::always_inline]] inline int spells(Lookahead& next, int k, std::string_view rest,
                                         bool any_case = false) {
  for (const char letter : rest) {
    const int c = next(k++);
    const bool same = c == letter || (any_case && is_letter(c) && (c | 0x20) == letter);
    if (!same) return c == kNotKnownHere ? kNotKnownHere : 0;
  }
  const int after = next(k);
  if (after == kNotKnownHere) return kNotKnownHere;
  return is_letter(after) ? 0 : 1;
}

// The first of two look-ahead results that is not 0.
constexpr int either(int first, int second) { return first != 0 ? first : second; }

// Whether, from next(k) on, a brace, a delimiter alone (a backslash before
// it at most, as in a regular expression) and a brace follow: the argument
// of a command that takes a character (see TexinfoCommand).
template <typename Lookahead>
[[gnu::always_inline]] inline int delimiter_argument_follows(Lookahead& next, int k) {
  int c = next(k);
  if (c != '{') return c == kNotKnownHere ? kNotKnownHere : 0;
  c = next(++k);
  if (c == '\\') c = next(++k);
  if (c == kNotKnownHere) return kNotKnownHere;
  if (!is_delimiter_character(c)) return 0;
  c = next(++k);
  if (c == kNotKnownHere) return kNotKnownHere;
  return c == '}' ? 1 : 0;
}

// Whether, from next(k) on, blanks and the name of a block of code follow
// (after "@end").
template <typename Lookahead>
[[gnu::always_inline]] inline int code_block_end_follows(Lookahead& next, int k) {
  int c = next(k);
  for (size_t blanks = 0; (c == ' ' || c == '\t') && blanks < kLongestTexinfoCommand; ++blanks) {
    c = next(++k);
  }
  if (c == kNotKnownHere) return kNotKnownHere;
  if (c == 'e') return spells(next, k + 1, "xample");
  if (c == 'l') return spells(next, k + 1, "isp");
  if (c != 's') return 0;
  return either(spells(next, k + 1, "mallexample"), spells(next, k + 1, "malllisp"));
}

// Whether what follows an escaping at sign (next(1) on) has work that the
// scan loop does: an escaped byte that is no letter, and the commands that
// change how the text after them is read (see TexinfoCommand): "@end"
// where a block of code ends, and a command that takes a character where
// its argument is a delimiter alone. The same commands as texinfo_command
// names, looked for letter by letter. 1 or 0, or kNotKnownHere.
template <typename Lookahead>
[[gnu::always_inline]] inline int texinfo_command_has_work(Lookahead&& next) {
  const int first = next(1);
  if (first == kNotKnownHere) return kNotKnownHere;
  if (!is_letter(first)) return 1;
  // Most commands part from those with work at their second byte: a table
  // of the second bytes that each first letter may have in them ('.'
  // standing for every byte that is no letter) says so at once.
  struct SecondBytes {
    std::array<std::array<uint64_t, 4>, 128> may;
    constexpr void allow(unsigned char first, unsigned char second) {
      may[first][second / 64] |= uint64_t{1} << (second % 64);
    }
    constexpr SecondBytes() : may{} {
      constexpr std::string_view kCommands[] = {
          "asis", "c", "comment", "code", "end",  "example",      "ignore",    "kbd",  "key",
          "lisp", "r", "t",       "w",    "samp", "smallexample", "smalllisp", "verb", "verbatim"};
      for (const std::string_view command : kCommands) {
        const auto first = static_cast<unsigned char>(command[0]);
        if (command.size() > 1) {
          allow(first, static_cast<unsigned char>(command[1]));
          continue;
        }
        for (int b = 0; b < 256; ++b) {
          const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
          if (!letter) allow(first, static_cast<unsigned char>(b));
        }
      }
    }
    constexpr bool allows(int first, int second) const {
      const auto& row = may[static_cast<unsigned char>(first)];
      return (row[static_cast<unsigned>(second) / 64] >> (static_cast<unsigned>(second) % 64) &
              1) != 0;
    }
  };
  static constexpr SecondBytes kSecond;
  const int second = next(2);
  if (second >= 0 && !kSecond.allows(first, second)) return 0;
  const auto taking = [&next](int found, int after_name) {
    return found == 1 ? delimiter_argument_follows(next, after_name) : found;
  };
  switch (first) {
    case 'a':
      return taking(spells(next, 2, "sis"), 5);
    case 'c':
      return either(either(spells(next, 2, ""), spells(next, 2, "omment")),
                    taking(spells(next, 2, "ode"), 5));
    case 'e': {
      const int end = spells(next, 2, "nd");
      return either(end == 1 ? code_block_end_follows(next, 4) : end,
                    end == 1 ? 0 : spells(next, 2, "xample"));
    }
    case 'i':
      return spells(next, 2, "gnore");
    case 'k':
      return either(taking(spells(next, 2, "bd"), 4), taking(spells(next, 2, "ey"), 4));
    case 'l':
      return spells(next, 2, "isp");
    case 'r':
    case 't':
    case 'w':
      return taking(spells(next, 2, ""), 2);
    case 's':
      return either(taking(spells(next, 2, "amp"), 5),
                    either(spells(next, 2, "mallexample"), spells(next, 2, "malllisp")));
    case 'v':
      return either(spells(next, 2, "erb"), spells(next, 2, "erbatim"));
    default:
      return 0;
  }
}

// Scribe's delimiters of arguments, each opener with its closer.
constexpr std::string_view kScribeOpeners = "([{<\"'`";
constexpr std::string_view kScribeClosers = ")]}>\"''";

// The closer of a Scribe opener, or 0 where c is none.
constexpr char scribe_closer(int c) {
  const size_t at = c >= 0 ? kScribeOpeners.find(static_cast<char>(c)) : std::string_view::npos;
  return at == std::string_view::npos ? '\0' : kScribeClosers[at];
}

// Whether what follows an escaping at sign in Scribe (next(1) on) has work
// that the scan loop does: an escaped byte that is no letter,
// "@begin(comment)" and "@begin(verbatim)", in any case and with any of
// Scribe's delimiters, and "@comment" with a delimited argument. 1 or 0,
// or kNotKnownHere.
template <typename Lookahead>
[[gnu::always_inline]] inline int scribe_command_has_work(Lookahead&& next) {
  const int first = next(1);
  if (first == kNotKnownHere) return kNotKnownHere;
  if (!is_letter(first)) return 1;
  if ((first | 0x20) == 'c') {
    const int comment = spells(next, 2, "omment", true);
    if (comment != 1) return comment;
    const int opener = next(8);
    return opener == kNotKnownHere ? kNotKnownHere : scribe_closer(opener) != '\0' ? 1 : 0;
  }
  if ((first | 0x20) != 'b') return 0;
  const int begin = spells(next, 2, "egin", true);
  if (begin != 1) return begin;
  const int opener = next(6);
  if (opener == kNotKnownHere) return kNotKnownHere;
  const char closer = scribe_closer(opener);
  if (closer == '\0') return 0;
  const int c = next(7);
  if (c == kNotKnownHere) return kNotKnownHere;
  const bool comment = (c | 0x20) == 'c';
  if (!comment && (c | 0x20) != 'v') return 0;
  const std::string_view rest = comment ? "omment" : "erbatim";
  for (size_t i = 0; i < rest.size(); ++i) {
    const int letter = next(8 + static_cast<int>(i));
    if (letter == kNotKnownHere) return kNotKnownHere;
    if (!is_letter(letter) || (letter | 0x20) != rest[i]) return 0;
  }
  const int after = next(8 + static_cast<int>(rest.size()));
  if (after == kNotKnownHere) return kNotKnownHere;
  return after == closer ? 1 : 0;
}

}  // namespace pairscan
