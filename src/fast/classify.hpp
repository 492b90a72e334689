// Which bytes the scan loop must look at one by one. Every other byte would
// reach a handler that does nothing, so a run of them is delivered at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "rules.hpp"

namespace pairscan {

// A set of byte values, with the nibble table that the vector kernels look
// it up in: byte b is in the set when low_nibble[b & 15] has bit b >> 4.
// Eight bits cover the bytes below 128; a set that holds a byte from 128 up
// is left to the scalar loop.
struct ByteSet {
  std::array<uint8_t, 256> has{};
  alignas(16) std::array<uint8_t, 16> low_nibble{};
  bool any = false;
  bool beyond_ascii = false;

  void add(uint8_t byte);
  void add(std::initializer_list<uint8_t> bytes);
};

struct ByteClassTable {
  // The bytes that need the scan loop.
  ByteSet special;
  // Escape characters whose next character reaches no handler: the pair of
  // an escape and a plain byte does nothing at all.
  ByteSet escapes;
  // Bytes that are not special, yet make the pair of an escape and them
  // more than plain (Nroff's "*" of a string reference).
  ByteSet breaks_escape;
  // Whether the fast lane takes an escape and this byte in stride.
  std::array<bool, 256> plain_after_escape{};
  // The control words after which it does so where the bytes after the
  // escape spell none of them.
  EscapeWords escape_words;
  // An empty line ends no unit and writes nothing, whatever the stacks
  // hold.
  bool empty_lines_quiet = false;
  // A tab moves the column by one, like any other byte: it needs no look
  // of its own, and the columns of every line count from its line feed.
  bool tabs_take_one = false;
  // Some byte begins a line comment that the fast lane passes over.
  bool line_comments = false;
  // The bytes that begin such a comment, and those that begin one right
  // after a backslash.
  std::array<bool, 256> begins_comment{};
  std::array<bool, 256> begins_comment_after_backslash{};
  // The bytes that begin a string in double quotes that the fast lane
  // passes over.
  std::array<bool, 256> begins_string{};
  // Any of those, or a byte of the role kLineStartOnly: the bytes that the
  // pair finder may find to do nothing by what follows them.
  std::array<bool, 256> begins_syntax{};
  // What each byte is to pair_brackets (a PairingRole); all kBreaks turns
  // the pairing off.
  std::array<uint8_t, 256> pairing{};
  // The bracket kind whose pairs are BibTeX entries, or -1: the fast lane
  // must meet every closer of it that may close an entry or show a damaged
  // field, so that no pair ends with one (see InputRules).
  int8_t entry_kind = -1;
  // The opener that may end an emoticon where the byte before it may end
  // its face (see InputRules), or -1: no pair begins with such a one.
  int16_t emoticon_opener = -1;
  // What the scan loop may do after an at sign that escapes (see
  // InputRules): an at sign that leaves it nothing to do lies in pairs, and
  // needs no look.
  AtSignWork at_sign_work = AtSignWork::kNone;
  // What the scan loop may do at a byte of the role kLineStartOnly that
  // begins a line: a byte there that leaves it nothing to do needs no look.
  LineStartWork line_start_work = LineStartWork::kAll;

  // Whether a set holds a byte that the vector kernels do not look up.
  bool beyond_ascii() const {
    return special.beyond_ascii || escapes.beyond_ascii || breaks_escape.beyond_ascii;
  }
};

// The table for the rules of an input.
void derive_byte_classes(const InputRules& rules, ByteClassTable& classes);

// Where the classification of a buffer goes: bit i % 64 of word i / 64 of
// each array is about byte i.
struct ClassBits {
  // The bytes that need a look of their own: those that are special, but
  // none of these:
  // - an escape followed by a plain byte (such a pair does nothing);
  // - a tab that begins a line, right after a line feed or after such a
  //   tab: it stands at a multiple of 8 and takes no width;
  // - a line feed that starts a line the buffer shows to be non-blank: the
  //   first byte after it that is no space or tab lies in the same 64-byte
  //   word or the next, inside the buffer, and is no line end. The
  //   blank-line detector gives back what it reads there;
  // - where empty lines are quiet, a line feed right before such a line
  //   feed in the same word: the detector consumes the empty line, which
  //   does nothing more.
  uint64_t* needs_look;
  // Every line feed, so that lines can be counted without looking at them.
  uint64_t* line_feeds;
  // Where the columns of each line count from: its line feed, or the last
  // of the tabs that begin it (unless tabs take one column).
  uint64_t* line_origins;
};

// The kernels load whole 64-byte blocks: this many bytes past the end of
// the data must be readable.
constexpr size_t kClassifyPadding = 64;

// Classifies data[0, size). The bits from size up to the next multiple of
// 64 are cleared. The bytes up to that multiple must be readable (the
// input buffer is padded).
using ClassifyFn = void (*)(const uint8_t* data, size_t size, const ByteClassTable& classes,
                            const ClassBits& bits);

// How deep the pairs of a buffer nest at most: passing over them is right
// while the stack of each bracket kind has room for kind[k] more entries,
// and the nesting stack for all more.
struct PairDepth {
  std::array<uint16_t, 4> kind;
  uint16_t all;
};

// The depth of a buffer whose pairs were not looked for: the lane then
// looks at every bracket.
constexpr uint16_t kPairsNotFound = 0xffff;

// The bracket pairs of a buffer that the fast lane may pass over: an
// opener and the first closer after it of its own kind that leaves every
// opener between them closed, with nothing between but brackets of such
// pairs, bytes of the role kNeutral, the line feeds that needs_look leaves
// out, and the escapes that the fast lane takes in stride with what they
// escape. Pushing and popping such a pair and what it holds leaves
// every stack as it was, unless a push finds a full stack.
//
// The pairs come in levels by their height, the most pairs nested in one,
// itself counted: passing over the pairs of a level is right while every
// stack has room for that many more entries, or for the depth of the
// pairs where that is less.
constexpr size_t kPairLevels = 4;
constexpr std::array<uint16_t, kPairLevels> kPairLevelHeights = {1, 2, 4, 0xffff};  // 0xffff: all

struct PairBits {
  // needs_look without the brackets of the pairs no higher than the height of
  // each level, and without the apostrophes of the role kQuoteOperator
  // that follow white space or an opening parenthesis.
  std::array<uint64_t*, kPairLevels> paired;
  // The bytes after the opener of each pair, up to its closer: where the
  // lane must not start on paired.
  uint64_t* inside;
  PairDepth* depth;
  // The double quotes of the role kCountedQuote that follow a byte of the
  // buffer that is no escape character: needs_look and the levels leave these
  // out. quotes_before[w] counts those before word w, for every word and
  // the one after the last.
  uint64_t* quotes;
  uint32_t* quotes_before;
};

// Finds the pairs among the bytes that needs_look (of data[0, size)) marks,
// by the roles in classes.pairing, and takes the counted double quotes and
// the at signs that leave the scan loop nothing to do out of needs_look.
// comments_plain: the data holds nothing that comments read (see
// holds_nothing_comments_read), so that no comment in it does.
void pair_brackets(const uint8_t* data, size_t size, const ByteClassTable& classes,
                   uint64_t* needs_look, const PairBits& pairs, bool comments_plain = false);

enum class Kernel { kScalar, kSsse3, kAvx2 };

void classify_scalar(const uint8_t* data, size_t size, const ByteClassTable& classes,
                     const ClassBits& bits);
#if defined(__x86_64__) || defined(__i386__)
void classify_ssse3(const uint8_t* data, size_t size, const ByteClassTable& classes,
                    const ClassBits& bits);
void classify_avx2(const uint8_t* data, size_t size, const ByteClassTable& classes,
                   const ClassBits& bits);
#endif

// The widest kernel that this processor runs.
Kernel best_kernel();
bool kernel_supported(Kernel kernel);
ClassifyFn kernel_function(Kernel kernel);

}  // namespace pairscan
