#include "fast/classify.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "bibtex_syntax.hpp"
#include "handlers.hpp"
#include "steps.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pairscan {

void ByteSet::add(uint8_t byte) {
  has[byte] = 1;
  any = true;
  if (byte < 128) {
    low_nibble[byte & 15] |= static_cast<uint8_t>(1u << (byte >> 4));
  } else {
    beyond_ascii = true;
  }
}

void ByteSet::add(std::initializer_list<uint8_t> bytes) {
  for (uint8_t byte : bytes) add(byte);
}

void derive_byte_classes(const InputRules& rules, ByteClassTable& classes) {
  classes = ByteClassTable{};
  for (size_t b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    if (rules.looked_at[b]) classes.special.add(byte);
    if (rules.escape[b] != EscapeKind::kNone) classes.escapes.add(byte);
    if (rules.breaks_escape[b]) classes.breaks_escape.add(byte);
    classes.pairing[b] = rules.pairing[b];
    // Where the lane stops at it, the scan loop must see it everywhere.
    if (rules.pairing[b] == kLineStartOnly && rules.action[b] != LaneAction::kLineStart) {
      classes.pairing[b] = kBreaks;
    }
  }
  classes.plain_after_escape = rules.plain_after_escape;
  classes.escape_words = rules.escape_words;
  classes.empty_lines_quiet = rules.empty_lines_quiet;
  classes.tabs_take_one = rules.tabs_take_one;
  classes.entry_kind = rules.entry_kind;
  classes.emoticon_opener = rules.emoticon_opener >= 0 ? rules.emoticon_opener : int16_t{-1};
  classes.at_sign_work = rules.at_sign_work;
  classes.line_start_work = rules.line_start_work;
  for (size_t b = 0; b < 256; ++b) {
    classes.begins_comment[b] = rules.action[b] == LaneAction::kLineComment;
    // The looks show where a string ends only where each backslash before
    // a look has one too: where the backslash is the escape character, not
    // where it is ignored (in a string it escapes all the same).
    classes.begins_string[b] =
        (rules.action[b] == LaneAction::kString || rules.action[b] == LaneAction::kTextString) &&
        rules.pairing['"'] != kCountedQuote && rules.backslash == '\\';
    classes.begins_syntax[b] = classes.begins_comment[b] || classes.begins_string[b] ||
                               classes.pairing[b] == kLineStartOnly;
    classes.begins_comment_after_backslash[b] =
        rules.backslash == '\\' && rules.after_backslash_action[b] == LaneAction::kLineComment;
    classes.line_comments = classes.line_comments || classes.begins_comment[b] ||
                            classes.begins_comment_after_backslash[b];
  }
}

namespace {

// The classes of the 64 bytes of one block, before the look at the bytes
// after them.
struct RawBlock {
  uint64_t special;
  uint64_t escape;
  uint64_t breaks_escape;
  uint64_t line_feed;
  uint64_t line_end;  // line feeds and carriage returns
  uint64_t blank;     // spaces and tabs
  uint64_t tab;
};

// Bytes past the end count as special, so no escape pairs with them, and
// as line ends, so no line feed before them is settled.
constexpr RawBlock kPastTheEnd = {~uint64_t{0}, 0, 0, 0, ~uint64_t{0}, 0, 0};

inline uint64_t valid_bits(size_t block, size_t size) {
  const size_t left = size - block;
  return left >= 64 ? ~uint64_t{0} : (uint64_t{1} << left) - 1;
}

inline RawBlock limit_block(RawBlock raw, uint64_t valid) {
  return {raw.special | ~valid,  raw.escape & valid,    raw.breaks_escape & valid,
          raw.line_feed & valid, raw.line_end | ~valid, raw.blank & valid,
          raw.tab & valid};
}

// Bit i of the result is bit i + 1 of the block, the byte after byte i.
inline uint64_t next_of(uint64_t block, uint64_t following) {
  return (block >> 1) | (following << 63);
}

// The line feeds of raw whose line the two blocks show to be non-blank.
[[gnu::always_inline]] inline uint64_t settled_line_feeds(const RawBlock& raw,
                                                          const RawBlock& following) {
  // Whether the first byte of the following block leads, through blanks
  // only, to a line end, or to no byte at all within the block.
  const uint64_t first_not_blank = ~following.blank & (following.blank + 1);
  const uint64_t leads_to_end =
      first_not_blank == 0 || (following.line_end & first_not_blank) != 0 ? 1 : 0;
  // A byte leads to a line end when it is one, or when it is a blank and
  // the byte after it does: a parallel prefix over runs of blanks.
  uint64_t to_end = raw.line_end | (raw.blank & leads_to_end << 63);
  uint64_t blank = raw.blank;
  const auto spread = [&to_end, &blank](unsigned step) {
    to_end |= blank & (to_end >> step);
    blank &= blank >> step;
  };
  spread(1);
  spread(2);
  spread(4);
  spread(8);
  spread(16);
  spread(32);
  return raw.line_feed & ~next_of(to_end, leads_to_end);
}

// run_before: bit 0 set when a tab at the start of the block would begin a
// line, after a line feed and tabs only. Returns the same for the next
// block.
// What the settings make of the blocks, as masks over their bits.
struct BlockRules {
  uint64_t quiet_feeds;  // all ones where empty lines are quiet
  uint64_t tab_mask;     // all ones unless tabs take one column
};

[[gnu::always_inline]] inline uint64_t finish_block(const RawBlock& raw, const RawBlock& following,
                                                    uint64_t valid, const BlockRules& rules,
                                                    uint64_t run_before, const ClassBits& bits,
                                                    size_t word) {
  const uint64_t tab_mask = rules.tab_mask;
  const uint64_t quiet_escapes = raw.escape & ~next_of(raw.special, following.special) &
                                 ~next_of(raw.breaks_escape, following.breaks_escape);
  const uint64_t special = raw.special & ~quiet_escapes & valid;
  const uint64_t settled_feeds = settled_line_feeds(raw, following);
  // A line feed right before a settled one, where empty lines are quiet:
  // its blank-line detector consumes the empty line, and either way the
  // line after it is read as the buffer shows.
  const uint64_t empty_lines = raw.line_feed & (settled_feeds >> 1) & rules.quiet_feeds;
  // The tabs that begin a line: each stands at a multiple of 8 and takes
  // no width. Adding the first tab of each run to the tabs clears the run.
  const uint64_t tabs = raw.tab & tab_mask;
  const uint64_t first_tabs = tabs & (raw.line_feed << 1 | run_before);
  const uint64_t line_start_tabs = tabs & ~(tabs + first_tabs);
  const uint64_t run_after = (raw.line_feed | line_start_tabs) >> 63;
  bits.needs_look[word] = special & ~settled_feeds & ~empty_lines & ~line_start_tabs;
  bits.line_feeds[word] = raw.line_feed;
  // Where each line's columns count from: its line feed, or the last of
  // the tabs that begin it.
  bits.line_origins[word] = (raw.line_feed | line_start_tabs) &
                            ~next_of(line_start_tabs, following.tab & tab_mask & run_after);
  return run_after;
}

}  // namespace

// Each kernel computes the raw blocks its own way and finishes each block
// once the next one is known; tab_mask is a constant, so that the default
// loses nothing to the case where tabs take one column.
#define PAIRSCAN_CLASSIFY_LOOP(load_block, tables, tab_mask)                                    \
  if (size == 0) return;                                                                        \
  const BlockRules rules = {classes.empty_lines_quiet ? ~uint64_t{0} : 0, tab_mask};            \
  RawBlock current = limit_block(load_block(data, tables), valid_bits(0, size));                \
  uint64_t run_before = 0;                                                                      \
  for (size_t block = 0;; block += 64) {                                                        \
    const bool last = size - block <= 64;                                                       \
    /* Only the last block of the data needs its bits past the end set. */                      \
    const RawBlock following =                                                                  \
        last ? kPastTheEnd                                                                      \
        : size - block >= 128                                                                   \
            ? load_block(data + block + 64, tables)                                             \
            : limit_block(load_block(data + block + 64, tables), valid_bits(block + 64, size)); \
    const uint64_t run_after = finish_block(current, following, valid_bits(block, size), rules, \
                                            run_before, bits, block / 64);                      \
    if (last) break;                                                                            \
    run_before = run_after;                                                                     \
    current = following;                                                                        \
  }

namespace {

RawBlock scalar_block(const uint8_t* p, const ByteClassTable& classes) {
  RawBlock raw{};
  for (unsigned i = 0; i < 64; ++i) {
    const uint8_t b = p[i];
    const uint64_t bit = uint64_t{1} << i;
    if (classes.special.has[b]) raw.special |= bit;
    if (classes.escapes.has[b]) raw.escape |= bit;
    if (classes.breaks_escape.has[b]) raw.breaks_escape |= bit;
    if (b == '\n') raw.line_feed |= bit;
    if (b == '\n' || b == '\r') raw.line_end |= bit;
    if (b == ' ' || b == '\t') raw.blank |= bit;
    if (b == '\t') raw.tab |= bit;
  }
  return raw;
}

}  // namespace

void classify_scalar(const uint8_t* data, size_t size, const ByteClassTable& classes,
                     const ClassBits& bits) {
  if (classes.tabs_take_one) {
    PAIRSCAN_CLASSIFY_LOOP(scalar_block, classes, 0)
  } else {
    PAIRSCAN_CLASSIFY_LOOP(scalar_block, classes, ~uint64_t{0})
  }
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

// The high nibble's bit for the nibble tables of ByteSet: bit h for h
// below 8, none from 8 up.
alignas(16) constexpr std::array<uint8_t, 16> kHighNibbleBits = {1, 2, 4, 8, 16, 32, 64, 128};

struct Ssse3Tables {
  __m128i high, special, escapes, breaks_escape;
  bool any_breaks_escape;
};

__attribute__((target("ssse3"), always_inline)) inline uint64_t bits_16(__m128i hits) {
  return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)));
}

__attribute__((target("ssse3"), always_inline)) inline __m128i load_16(
    const std::array<uint8_t, 16>& table) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(table.data()));
}

// The bytes of a set: their low nibble's entry has the bit of their high
// nibble, which high holds.
__attribute__((target("ssse3"), always_inline)) inline uint64_t in_set_16(__m128i set, __m128i low,
                                                                          __m128i high) {
  const __m128i found = _mm_and_si128(_mm_shuffle_epi8(set, low), high);
  return ~bits_16(_mm_cmpeq_epi8(found, _mm_setzero_si128())) & 0xffff;
}

__attribute__((target("ssse3"), always_inline)) inline RawBlock ssse3_block(const uint8_t* p,
                                                                            const Ssse3Tables& t) {
  RawBlock raw{};
  const __m128i nibble = _mm_set1_epi8(0x0f);
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const __m128i low = _mm_and_si128(bytes, nibble);
    const __m128i high = _mm_shuffle_epi8(t.high, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
    const int shift = 16 * part;
    raw.special |= in_set_16(t.special, low, high) << shift;
    raw.escape |= in_set_16(t.escapes, low, high) << shift;
    if (t.any_breaks_escape) raw.breaks_escape |= in_set_16(t.breaks_escape, low, high) << shift;
    const __m128i line_feed = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
    raw.line_feed |= bits_16(line_feed) << shift;
    raw.line_end |= bits_16(_mm_or_si128(line_feed, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))))
                    << shift;
    const __m128i tab = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'));
    raw.blank |= bits_16(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), tab)) << shift;
    raw.tab |= bits_16(tab) << shift;
  }
  return raw;
}

struct Avx2Tables {
  __m256i high, special, escapes, breaks_escape;
  bool any_breaks_escape;
};

__attribute__((target("avx2"), always_inline)) inline uint64_t bits_32(__m256i hits) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hits)));
}

__attribute__((target("avx2"), always_inline)) inline __m256i load_32(
    const std::array<uint8_t, 16>& table) {
  return _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(table.data())));
}

__attribute__((target("avx2"), always_inline)) inline uint64_t in_set_32(__m256i set, __m256i low,
                                                                         __m256i high) {
  const __m256i found = _mm256_and_si256(_mm256_shuffle_epi8(set, low), high);
  return ~bits_32(_mm256_cmpeq_epi8(found, _mm256_setzero_si256())) & 0xffffffffu;
}

__attribute__((target("avx2"), always_inline)) inline RawBlock avx2_block(const uint8_t* p,
                                                                          const Avx2Tables& t) {
  RawBlock raw{};
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  for (int part = 0; part < 2; ++part) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * part));
    const __m256i low = _mm256_and_si256(bytes, nibble);
    const __m256i high =
        _mm256_shuffle_epi8(t.high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    const int shift = 32 * part;
    raw.special |= in_set_32(t.special, low, high) << shift;
    raw.escape |= in_set_32(t.escapes, low, high) << shift;
    if (t.any_breaks_escape) raw.breaks_escape |= in_set_32(t.breaks_escape, low, high) << shift;
    const __m256i line_feed = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'));
    raw.line_feed |= bits_32(line_feed) << shift;
    raw.line_end |=
        bits_32(_mm256_or_si256(line_feed, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'))))
        << shift;
    const __m256i tab = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\t'));
    raw.blank |= bits_32(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')), tab))
                 << shift;
    raw.tab |= bits_32(tab) << shift;
  }
  return raw;
}

}  // namespace

__attribute__((target("ssse3"))) void classify_ssse3(const uint8_t* data, size_t size,
                                                     const ByteClassTable& classes,
                                                     const ClassBits& bits) {
  if (classes.beyond_ascii()) {
    classify_scalar(data, size, classes, bits);
    return;
  }
  const Ssse3Tables tables = {load_16(kHighNibbleBits), load_16(classes.special.low_nibble),
                              load_16(classes.escapes.low_nibble),
                              load_16(classes.breaks_escape.low_nibble), classes.breaks_escape.any};
  if (classes.tabs_take_one) {
    PAIRSCAN_CLASSIFY_LOOP(ssse3_block, tables, 0)
  } else {
    PAIRSCAN_CLASSIFY_LOOP(ssse3_block, tables, ~uint64_t{0})
  }
}

__attribute__((target("avx2"))) void classify_avx2(const uint8_t* data, size_t size,
                                                   const ByteClassTable& classes,
                                                   const ClassBits& bits) {
  if (classes.beyond_ascii()) {
    classify_scalar(data, size, classes, bits);
    return;
  }
  const Avx2Tables tables = {load_32(kHighNibbleBits), load_32(classes.special.low_nibble),
                             load_32(classes.escapes.low_nibble),
                             load_32(classes.breaks_escape.low_nibble), classes.breaks_escape.any};
  if (classes.tabs_take_one) {
    PAIRSCAN_CLASSIFY_LOOP(avx2_block, tables, 0)
  } else {
    PAIRSCAN_CLASSIFY_LOOP(avx2_block, tables, ~uint64_t{0})
  }
}

#endif

namespace {

// Inline, so that each caller compiles it for its own instruction set.
[[gnu::always_inline]] inline void find_pairs(const uint8_t* data, size_t size,
                                              const ByteClassTable& classes, uint64_t* needs_look,
                                              const PairBits& pairs, bool comments_plain) {
  const size_t words = (size + 63) / 64;
  const auto mark_inside = [&pairs](size_t from, size_t to) {  // bytes from + 1 to to
    for (size_t at = from + 1; at <= to;) {
      const size_t bit = at % 64;
      const size_t count = std::min<size_t>(64 - bit, to + 1 - at);
      const uint64_t ones = count == 64 ? ~uint64_t{0} : ((uint64_t{1} << count) - 1) << bit;
      pairs.inside[at / 64] |= ones;
      at += count;
    }
  };
  // The openers still open, each with its kind and with the span of the
  // pairs already taken out inside it, which is marked inside when it is
  // left open (a pair that closes covers the span).
  struct Open {
    uint32_t at;
    uint8_t kind;
    uint16_t height;       // of the highest pair in it, 0 while it holds none
    uint32_t first, last;  // the span: from the first pair's opener to the last one's closer
  };
  constexpr size_t kMaxOpen = 256;
  std::array<Open, kMaxOpen> open_stack;
  size_t open = 0;
  // The openers of each kind among them: when a pair closes, as many of
  // its kind may be open at once, itself included.
  std::array<uint16_t, 4> open_of_kind{};
  PairDepth depth{};
  const auto leave_open = [&] {
    for (size_t level = 0; level < open; ++level) {
      if (open_stack[level].height != 0) {
        mark_inside(open_stack[level].first, open_stack[level].last);
      }
    }
    open = 0;
    open_of_kind.fill(0);
  };
  // One past the last escape character looked at: the byte there is
  // escaped, or the second of a doubled escape.
  size_t after_escape = ~size_t{0};
  // Whether that escape may lie in a pair: a backslash that escapes what
  // the fast lane takes in stride, in the same word (no line end, tab, at
  // sign that escapes in turn, or Nroff's string reference). It and the
  // byte it escapes then leave every stack alone.
  bool escape_in_pair = false;
  // Whether the fast lane takes the escape at at in stride with the byte
  // after it, which the buffer holds.
  const auto takes_in_stride = [&classes, data, size](size_t at) {
    if (at + 1 >= size) return false;
    const uint8_t next = data[at + 1];
    return classes.plain_after_escape[next] ||
           (classes.escape_words.begun_by[next] &&
            !may_be_escape_word(classes.escape_words, data, at + 1, size));
  };
  // Whether the line comment that the byte at index at begins, its text
  // from index from on, does nothing that the lane would have to see: it
  // ends in the buffer, holds nothing that comments read (see
  // plain_line_comment) and no byte that needs a look. Where the scan loop
  // reads its first byte as no comment's, what follows still has all its
  // looks.
  const auto quiet_comment = [data, size, needs_look, comments_plain](size_t at, size_t from) {
    if (from > size) return false;
    const auto* feed = static_cast<const uint8_t*>(std::memchr(data + from, '\n', size - from));
    if (feed == nullptr) return false;
    const auto to = static_cast<size_t>(feed - data);
    for (size_t w = (at + 1) / 64; w * 64 < to; ++w) {
      uint64_t between = needs_look[w];
      if (w == (at + 1) / 64) between &= ~uint64_t{0} << ((at + 1) % 64);
      if (to - w * 64 < 64) between &= (uint64_t{1} << (to - w * 64)) - 1;
      if (between != 0) return false;
    }
    return comments_plain ? !comment_ends_in_escape(data, from, to)
                          : plain_line_comment(data, from, to);
  };
  // The index of the first byte after index at that needs a look, or size.
  const auto next_look = [size, needs_look](size_t at) {
    for (size_t w = (at + 1) / 64; w * 64 < size; ++w) {
      uint64_t found = needs_look[w];
      if (w == (at + 1) / 64) found &= ~uint64_t{0} << ((at + 1) % 64);
      if (found != 0) return std::min(size, w * 64 + static_cast<size_t>(__builtin_ctzll(found)));
    }
    return size;
  };
  // Where the string that holds nothing that needs a look, opened at the
  // byte looked at last, begins, and its closing double quote; past the
  // end where there is none. Inside it is marked at its end, where its
  // word is worked on.
  size_t quiet_string_start = 0, quiet_string_end = ~size_t{0};
  // The look-ahead after the byte at index at: the bytes of the buffer, up
  // to a carriage return, which the reader folds into a line end.
  const auto byte_after = [data, size](size_t at) {
    return [data, size, at](int k) {
      const size_t after = at + static_cast<size_t>(k);
      return after < size && data[after] != '\r' ? int{data[after]} : kNotKnownHere;
    };
  };
  // The bits of the word being worked on that leave the levels from each
  // one up, written out when the word is done; an opener in an earlier
  // word is taken out of the arrays themselves.
  std::array<uint64_t, kPairLevels> leaving_from;
  uint32_t quotes_so_far = 0;
  const int emoticon_opener = classes.emoticon_opener;
  for (size_t word = 0; word < words; ++word) {
    leaving_from.fill(0);
    pairs.inside[word] = 0;
    uint64_t quotes = 0;
    uint64_t quiet = 0;
    for (uint64_t bits = needs_look[word]; bits != 0; bits &= bits - 1) {
      const size_t at = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      const bool escaped = at == after_escape;
      if (escaped && escape_in_pair) continue;
      uint8_t role = escaped ? uint8_t{kBreaks} : classes.pairing[data[at]];
      // A byte that has work only where it begins a line, and there only
      // where its work says so, may be the most frequent of all (Nroff's
      // period): it is told first. Where it has none it does nothing,
      // whatever the stacks hold.
      if (role == kLineStartOnly) {
        if (at > 0 && data[at - 1] != '\r' &&
            (data[at - 1] != '\n' ||
             line_start_has_work(classes.line_start_work, byte_after(at)) == 0)) {
          quiet |= uint64_t{1} << (at % 64);
        } else {
          leave_open();
        }
        continue;
      }
      // What may be the closer of an entry ends no pair, so that the fast
      // lane meets it: one that no other of its kind holds, one that stands
      // alone on its line, and one just before the next entry.
      if (classes.entry_kind >= 0 && role == kCloser + classes.entry_kind) {
        const auto next = [data, size, at](int k) {
          const size_t after = at + static_cast<size_t>(k);
          return after < size ? int{data[after]} : kNotKnownHere;
        };
        // Nor does one whose opener follows an entry type, which the count
        // of its kind misses where a comment the scan loop skips holds an
        // opener of the kind.
        const auto before_opener = [data, &open_stack, open](int k) {
          const size_t opener_at = open != 0 ? open_stack[open - 1].at : 0;
          const auto back = static_cast<size_t>(k);
          return back <= opener_at ? int{data[opener_at - back]} : kNotKnownHere;
        };
        if (open_of_kind[static_cast<size_t>(classes.entry_kind)] <= 1 ||
            stands_alone_on_line(at > 0 ? data[at - 1] : kNotKnownHere, next) != 0 ||
            ends_entry_text(next) != 0 || (open != 0 && follows_entry_type(before_opener) != 0)) {
          role = kBreaks;
        }
      }
      if (role >= kOpener && role < kCloser && open < kMaxOpen) [[likely]] {
        if (data[at] != emoticon_opener || at == 0 || !may_end_emoticon_face(data[at - 1]))
            [[likely]] {
          open_stack[open++] = {static_cast<uint32_t>(at), static_cast<uint8_t>(role - kOpener), 0,
                                0, 0};
          ++open_of_kind[role - kOpener];
          continue;
        }
        // An opener that may end an emoticon ends no pair.
        role = kBreaks;
      }
      if (role >= kCloser && role < kNeutral && open != 0 &&
          open_stack[open - 1].kind == role - kCloser) {
        // A pair, balanced within: it comes out of the levels it is not
        // too high for.
        const Open opener = open_stack[--open];
        const auto height = static_cast<uint16_t>(opener.height + 1);
        uint16_t& of_kind = open_of_kind[opener.kind];
        depth.kind[opener.kind] = std::max(depth.kind[opener.kind], of_kind);
        depth.all = std::max(depth.all, static_cast<uint16_t>(open + 1));
        --of_kind;
        // The levels from the first that admits the height take it out.
        size_t first_level = 0;
        while (height > kPairLevelHeights[first_level]) ++first_level;
        const bool opener_here = opener.at / 64 == word;
        leaving_from[first_level] |= uint64_t{1} << (at % 64) | uint64_t{opener_here}
                                                                    << (opener.at % 64);
        if (!opener_here) {
          for (size_t level = first_level; level < kPairLevels; ++level) {
            pairs.paired[level][opener.at / 64] &= ~(uint64_t{1} << (opener.at % 64));
          }
        }
        if (open == 0) {
          mark_inside(opener.at, at);
        } else {
          Open& outer = open_stack[open - 1];
          if (outer.height == 0) outer.first = opener.at;
          outer.height = std::max(outer.height, height);
          outer.last = static_cast<uint32_t>(at);
        }
        continue;
      }
      if (role == kNeutral) continue;
      if (role == kCountedQuote) {
        // The byte before the buffer is not known.
        if (at > 0 && !classes.escapes.has[data[at - 1]]) quotes |= uint64_t{1} << (at % 64);
        continue;
      }
      if (role == kQuoteOperator && at > 0 && lisp_quote_operator_after(data[at - 1])) {
        // It does nothing, whatever the stacks hold: no level looks at it.
        leaving_from[0] |= uint64_t{1} << (at % 64);
        continue;
      }
      if (role == kLoneEscape && classes.at_sign_work != AtSignWork::kNone &&
          at_sign_has_work(classes.at_sign_work, byte_after(at)) == 0) {
        // It and the command after it do nothing, whatever the stacks hold:
        // no level looks at it, nor does the lowest.
        quiet |= uint64_t{1} << (at % 64);
        continue;
      }
      bool in_stride = false;
      if (role == kEscape) {
        // An escape that begins a comment that holds nothing the lane looks
        // at, or that the lane takes in stride with a byte that needs no look,
        // does nothing, whatever the stacks hold.
        if (at + 1 < size && classes.begins_comment_after_backslash[data[at + 1]] &&
            quiet_comment(at, at + 2)) {
          quiet |= uint64_t{1} << (at % 64);
          continue;
        }
        in_stride = takes_in_stride(at);
        if (in_stride && (needs_look[(at + 1) / 64] >> ((at + 1) % 64) & 1) == 0) {
          quiet |= uint64_t{1} << (at % 64);
          continue;
        }
      } else if (!escaped && classes.begins_syntax[data[at]]) {
        // A string that holds nothing that needs a look: where the lane meets
        // its opening quote, it passes over it to its closing one, which
        // leaves every stack as it was. The levels leave both out; the lane
        // starts at the lowest inside it, where the scan loop has read its
        // opening quote as something else.
        if (at == quiet_string_end) {
          leaving_from[0] |= uint64_t{1} << (at % 64);
          mark_inside(quiet_string_start, at);
          continue;
        }
        if (classes.begins_string[data[at]]) {
          const size_t close = next_look(at);
          if (close < size && data[close] == '"') {
            quiet_string_start = at;
            quiet_string_end = close;
            leaving_from[0] |= uint64_t{1} << (at % 64);
            continue;
          }
        }
        if (classes.begins_comment[data[at]] && quiet_comment(at, at + 1)) {
          quiet |= uint64_t{1} << (at % 64);
          continue;
        }
      }
      if (role == kEscape || role == kLoneEscape) {
        after_escape = at + 1;
        // It may lie in a pair where the byte it escapes is in its word.
        escape_in_pair = role == kEscape && in_stride && (at + 1) / 64 == at / 64;
        if (escape_in_pair) continue;
      }
      // Anything else leaves the openers open; their brackets stay.
      leave_open();
    }
    needs_look[word] &= ~quiet;
    pairs.quotes[word] = quotes;
    pairs.quotes_before[word] = quotes_so_far;
    if (quotes != 0) {
      quotes_so_far += static_cast<uint32_t>(__builtin_popcountll(quotes));
      needs_look[word] &= ~quotes;
    }
    uint64_t left = needs_look[word];
    for (size_t level = 0; level < kPairLevels; ++level) {
      left &= ~leaving_from[level];
      pairs.paired[level][word] = left;
    }
  }
  pairs.quotes[words] = 0;
  pairs.quotes_before[words] = quotes_so_far;
  leave_open();
  *pairs.depth = depth;
}

#if defined(__x86_64__) && !defined(__POPCNT__)
// The double quotes of every word are counted.
[[gnu::target("popcnt")]] void find_pairs_with_popcnt(const uint8_t* data, size_t size,
                                                      const ByteClassTable& classes,
                                                      uint64_t* needs_look, const PairBits& pairs,
                                                      bool comments_plain) {
  find_pairs(data, size, classes, needs_look, pairs, comments_plain);
}
#endif

}  // namespace

void pair_brackets(const uint8_t* data, size_t size, const ByteClassTable& classes,
                   uint64_t* needs_look, const PairBits& pairs, bool comments_plain) {
#if defined(__x86_64__) && !defined(__POPCNT__)
  if (__builtin_cpu_supports("popcnt")) {
    find_pairs_with_popcnt(data, size, classes, needs_look, pairs, comments_plain);
    return;
  }
#endif
  find_pairs(data, size, classes, needs_look, pairs, comments_plain);
}

bool kernel_supported(Kernel kernel) {
  switch (kernel) {
    case Kernel::kScalar:
      return true;
#if defined(__x86_64__) || defined(__i386__)
    case Kernel::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case Kernel::kAvx2:
      return __builtin_cpu_supports("avx2");
#else
    case Kernel::kSsse3:
    case Kernel::kAvx2:
      return false;
#endif
  }
  return false;
}

Kernel best_kernel() {
  if (kernel_supported(Kernel::kAvx2)) return Kernel::kAvx2;
  if (kernel_supported(Kernel::kSsse3)) return Kernel::kSsse3;
  return Kernel::kScalar;
}

ClassifyFn kernel_function(Kernel kernel) {
#if defined(__x86_64__) || defined(__i386__)
  if (kernel == Kernel::kAvx2 && kernel_supported(kernel)) return classify_avx2;
  if (kernel == Kernel::kSsse3 && kernel_supported(kernel)) return classify_ssse3;
#else
  (void)kernel;
#endif
  return classify_scalar;
}

}  // namespace pairscan
