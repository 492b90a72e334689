#include "fast/classify.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace pairscan {
namespace {

// The three bit arrays of a classification, with room for size bytes.
struct Classified {
  explicit Classified(size_t size)
      : needs_look(size / 64 + 1, ~uint64_t{0}),
        line_feeds(size / 64 + 1, ~uint64_t{0}),
        line_origins(size / 64 + 1, ~uint64_t{0}) {}
  ClassBits bits() { return {needs_look.data(), line_feeds.data(), line_origins.data()}; }
  bool operator==(const Classified&) const = default;

  std::vector<uint64_t> needs_look, line_feeds, line_origins;
};

// Whether every vector kernel this processor has finds exactly the bytes
// that the scalar loop finds in data[0, size).
::testing::AssertionResult vector_kernels_match_scalar(const uint8_t* data, size_t size,
                                                       const ByteClassTable& classes) {
  Classified expected(size);
  classify_scalar(data, size, classes, expected.bits());
  for (Kernel kernel : {Kernel::kSsse3, Kernel::kAvx2}) {
    if (!kernel_supported(kernel)) continue;
    Classified got(size);
    kernel_function(kernel)(data, size, classes, got.bits());
    if (!(got == expected)) {
      return ::testing::AssertionFailure() << "kernel " << static_cast<int>(kernel);
    }
  }
  return ::testing::AssertionSuccess();
}

// An escape and any byte but a line end or a tab make a pair that the lane
// takes in stride.
void take_escapes_in_stride(ByteClassTable& classes) {
  classes.plain_after_escape.fill(true);
  for (uint8_t positional : {'\n', '\r', '\t'}) classes.plain_after_escape[positional] = false;
}

// Every kernel must find exactly the bytes that the scalar loop finds, for
// any table, any alignment and any length.
TEST(ByteClass, KernelsAgreeWithScalar) {
  std::mt19937 random(12345);
  std::vector<uint8_t> buffer(4096 + 64);
  for (int round = 0; round < 3000; ++round) {
    ByteClassTable classes;
    const int marks = static_cast<int>(random() % 20);
    // Half the rounds hold bytes from 128 up, which the vector kernels
    // leave to the scalar loop.
    const unsigned highest = round % 2 == 0 ? 128 : 256;
    for (int i = 0; i < marks; ++i) classes.special.add(static_cast<uint8_t>(random() % highest));
    // Sparse text, blanks and line ends, or any bytes.
    const char kLines[] = "  \t\t\n\n\rab\"\\@";
    for (auto& byte : buffer) {
      switch (round % 3) {
        case 0:
          byte = static_cast<uint8_t>(random() % 64 != 0 ? 'a' + random() % 3 : random());
          break;
        case 1:
          byte = static_cast<uint8_t>(kLines[random() % (sizeof kLines - 1)]);
          break;
        default:
          byte = static_cast<uint8_t>(random());
      }
    }
    const size_t begin = random() % 100;
    const size_t end = begin + random() % (4096 - begin);
    for (uint8_t escape : {'\\', '@'}) {
      if (random() % 2 == 0) classes.escapes.add(escape);
    }
    if (random() % 2 == 0) classes.breaks_escape.add('*');
    classes.empty_lines_quiet = random() % 2 == 0;
    ASSERT_TRUE(vector_kernels_match_scalar(buffer.data() + begin, end - begin, classes))
        << "round " << round;
  }
}

// Every byte value, in each of the sets a table holds, is found by every
// kernel as by the scalar loop, among text of all 256 values.
TEST(ByteClass, KernelsAgreeOnEveryByteValue) {
  std::mt19937 random(256);
  std::vector<uint8_t> buffer(4096 + 64);
  for (auto& byte : buffer) byte = static_cast<uint8_t>(random());
  for (size_t b = 0; b < 256; ++b) buffer[b * 13 % 4096] = static_cast<uint8_t>(b);
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<uint8_t>(value);
    for (int set = 0; set < 3; ++set) {
      ByteClassTable classes;
      classes.special.add({'\n', '\\'});
      classes.escapes.add('\\');
      ByteSet& chosen = set == 0   ? classes.special
                        : set == 1 ? classes.escapes
                                   : classes.breaks_escape;
      chosen.add(byte);
      ASSERT_TRUE(vector_kernels_match_scalar(buffer.data(), 4096, classes))
          << "byte " << value << " set " << set;
    }
  }
}

// The tables of every language, derived from the rules, give the same bits
// with every kernel.
TEST(ByteClass, KernelsAgreeUnderEveryLanguage) {
  std::mt19937 random(6);
  std::vector<uint8_t> buffer(4096 + 64);
  for (auto& byte : buffer) {
    byte = static_cast<uint8_t>(random() % 4 == 0 ? random() : " \t\n\\@*("[random() % 8]);
  }
  for (Mode mode : {Mode::kNone, Mode::kBibTeX, Mode::kLisp, Mode::kNroff, Mode::kScribe,
                    Mode::kTeX, Mode::kTeXinfo}) {
    Settings settings;
    settings.mode = mode;
    InputRules rules;
    derive_input_rules(settings, rules);
    ByteClassTable classes;
    derive_byte_classes(rules, classes);
    ASSERT_TRUE(vector_kernels_match_scalar(buffer.data(), 4096, classes))
        << "mode " << static_cast<int>(mode);
  }
}

TEST(ByteClass, HighBytesAreNeverSpecial) {
  ByteClassTable classes;
  classes.special.add({'(', '\n'});
  std::vector<uint8_t> buffer(256 + 64, 0xff);
  for (int b = 128; b < 256; ++b) buffer[static_cast<size_t>(b - 128)] = static_cast<uint8_t>(b);
  buffer[200] = '(';
  for (Kernel kernel : {Kernel::kScalar, Kernel::kSsse3, Kernel::kAvx2}) {
    if (!kernel_supported(kernel)) continue;
    Classified got(256);
    kernel_function(kernel)(buffer.data(), 256, classes, got.bits());
    got.needs_look.resize(4);
    EXPECT_EQ(got.needs_look, (std::vector<uint64_t>{0, 0, 0, uint64_t{1} << (200 - 192)}));
  }
}

// An escape followed by a plain byte needs no look of its own.
TEST(ByteClass, QuietEscapes) {
  ByteClassTable classes;
  classes.special.add({'\n', '\r', '\t', '\\', '{'});
  classes.escapes.add('\\');
  std::string text = "a\nb\n \n\n\\x\\{\\\\\\*\n\\\t\n";
  const auto special_positions = [&](bool star_matters) {
    ByteClassTable with_star = classes;
    if (star_matters) with_star.breaks_escape.add('*');
    std::vector<uint8_t> buffer(text.begin(), text.end());
    buffer.resize(128);
    Classified got(text.size());
    classify_scalar(buffer.data(), text.size(), with_star, got.bits());
    std::string marks;
    for (size_t i = 0; i < text.size(); ++i) marks += (got.needs_look[0] >> i & 1) ? '^' : '.';
    return marks;
  };
  // a LF b LF blank LF LF \ x \ { \ \ \ * LF \ TAB LF
  EXPECT_EQ(special_positions(false), "...^.^...^^^^...^^^");
  EXPECT_EQ(special_positions(true), "...^.^...^^^^^..^^^");
}

// The tabs that begin a line, up to the first other byte, need no look of
// their own: the line's columns count from the last of them, or from its
// line feed where no tab follows. Tabs elsewhere are looked at.
TEST(ByteClass, LineStartTabs) {
  const struct {
    std::string text;
    std::string expected;  // per byte: '^' looked at, else 'o' an origin, else '.'
  } cases[] = {
      {"a\n\tb", "..o."},
      {"a\n\t\t\t b\t\t", "....o..^^"},
      {"\t\n\n\t\n", "^^^o^"},
      {"a \t\n \tb", "..^o.^."},
      // A run across a word, and one at the start of the buffer, which
      // follows no line feed the buffer shows.
      {std::string(62, 'x') + "\n\t\t\tz", std::string(65, '.') + "o."},
      {"\t\tx", "^^."},
  };
  ByteClassTable classes;
  classes.special.add({'\n', '\t'});
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer(c.text.begin(), c.text.end());
    buffer.resize(c.text.size() + 128);
    Classified got(c.text.size());
    classify_scalar(buffer.data(), c.text.size(), classes, got.bits());
    std::string marks;
    for (size_t i = 0; i < c.text.size(); ++i) {
      const bool looked_at = (got.needs_look[i / 64] >> (i % 64) & 1) != 0;
      const bool origin = (got.line_origins[i / 64] >> (i % 64) & 1) != 0;
      marks += looked_at ? '^' : origin ? 'o' : '.';
    }
    EXPECT_EQ(marks, c.expected) << c.text;
  }
}

// A line feed is settled when the first byte after it that is no blank
// lies in its own 64-byte word or the next, inside the buffer, and is no
// line end. Where empty lines are quiet, so is a line feed right before
// such a line feed in its word. Every line feed stays in line_feeds.
TEST(ByteClass, SettledLineFeeds) {
  const std::string blanks_to_word_end(62, ' ');
  const struct {
    std::string text;
    std::string expected;        // per byte: 's' settled line feed, '^' line feed left
    std::string expected_quiet;  // the same where empty lines are quiet
  } cases[] = {
      {"a\nb", ".s.", ".s."},
      {"a\n \t b", ".s....", ".s...."},
      {"a\n\nb", ".^s.", ".ss."},
      {"a\n \t\nb", ".^..s.", ".^..s."},
      {"a\n  \rb", ".^....", ".^...."},
      {"a\n  \r\nb", ".^...s.", ".^...s."},
      {"a\n  ", ".^..", ".^.."},
      {"a\n", ".^", ".^"},
      {"a\n\n", ".^^", ".^^"},
      {"a\n\n\nb", ".^^s.", ".^ss."},
      // Blanks running into the next word, and one word of blanks only.
      {"a\n" + blanks_to_word_end + "  b", ".s" + std::string(65, '.'),
       ".s" + std::string(65, '.')},
      {"a\n" + blanks_to_word_end + std::string(64, ' ') + "b", ".^" + std::string(127, '.'),
       ".^" + std::string(127, '.')},
      {"a\n" + blanks_to_word_end + "  \n", ".^" + std::string(64, '.') + "^",
       ".^" + std::string(64, '.') + "^"},
      // The empty line's line feed must lie in the same word.
      {std::string(63, 'a') + "\n\nb", std::string(63, '.') + "^s.", std::string(63, '.') + "^s."},
  };
  ByteClassTable classes;
  classes.special.add({'\n', '\r', '\t'});
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer(c.text.begin(), c.text.end());
    buffer.resize(256, 'x');
    for (const bool quiet : {false, true}) {
      classes.empty_lines_quiet = quiet;
      for (Kernel kernel : {Kernel::kScalar, Kernel::kSsse3, Kernel::kAvx2}) {
        if (!kernel_supported(kernel)) continue;
        Classified got(256);
        kernel_function(kernel)(buffer.data(), c.text.size(), classes, got.bits());
        std::string marks;
        for (size_t i = 0; i < c.text.size(); ++i) {
          const bool line_feed = got.line_feeds[i / 64] >> (i % 64) & 1;
          const bool settled = !(got.needs_look[i / 64] >> (i % 64) & 1);
          marks += !line_feed ? '.' : settled ? 's' : '^';
        }
        EXPECT_EQ(marks, quiet ? c.expected_quiet : c.expected)
            << c.text << " kernel " << static_cast<int>(kernel) << " quiet " << quiet;
      }
    }
  }
}

// Which brackets come out as pairs that the lane may pass over, and where
// the lane must not start on them.
TEST(ByteClass, BracketPairs) {
  const struct {
    std::string text;
    // per byte, for the brackets of pairs: the lowest level they come out
    // of, 'f' for the pairs that hold none, '2' and '4' for those at most
    // that high, 'p' for all
    std::string paired;
    std::string inside;  // per byte: 'i' inside a pair
    PairDepth depth;     // of the parenthesis, bracket, brace and angle kinds, and of all
  } cases[] = {
      {"a{b}c", ".f.f.", "..ii.", {{0, 0, 1, 0}, 1}},
      {"{(x)}", "2f.f2", ".iiii", {{1, 0, 1, 0}, 2}},
      {"{\t\n}", "f..f", ".iii", {{0, 0, 1, 0}, 1}},
      {"{`}", "...", "...", {}},
      {"{{x}`}", ".f.f..", "..ii..", {{0, 0, 2, 0}, 2}},
      {"(]", "..", "..", {}},
      {"\\{x}", "....", "....", {}},
      {"\\\\{x}", "..f.f", "...ii", {{0, 0, 1, 0}, 1}},
      {"{x}{y}", "f.ff.f", ".ii.ii", {{0, 0, 1, 0}, 1}},
      // Each kind counts its own openers only.
      {"[{}{}]", "2ffff2", ".iiiii", {{0, 1, 1, 0}, 2}},
      {"{[{}]}", "42ff24", ".iiiii", {{0, 1, 2, 0}, 3}},
      {"{{{{{x}}}}}", "p442f.f244p", ".iiiiiiiiii", {{0, 0, 5, 0}, 5}},
      {"{{}{{}}}", "4ff2ff24", ".iiiiiii", {{0, 0, 3, 0}, 3}},
      {"}{", "..", "..", {}},
      // Lisp's quote operator, after white space or an opener, leaves the
      // stacks alone, so no level looks at it; after a letter it is a
      // quotation.
      {"(f 'a)", "f..f.f", ".iiiii", {{1, 0, 0, 0}, 1}},
      {"('a)", "ff.f", ".iii", {{1, 0, 0, 0}, 1}},
      {"'a (", "....", "....", {}},
      {"(f'a)", ".....", ".....", {}},
      // An escape that the lane takes in stride leaves the stacks alone, as
      // does what it escapes; one before a tab, or with the byte it
      // escapes in the next word, does not.
      {"{\\{}", "f..f", ".iii", {{0, 0, 1, 0}, 1}},
      {"(\\\\)", "f..f", ".iii", {{1, 0, 0, 0}, 1}},
      {"{\\\t}", "....", "....", {}},
      {std::string(62, 'x') + "{\\{}", std::string(66, '.'), std::string(66, '.'), {}},
  };
  ByteClassTable classes;
  classes.special.add({'\n', '\r', '\t', '\\', '{', '}', '(', ')', '[', ']', '\'', '`'});
  classes.escapes.add('\\');
  take_escapes_in_stride(classes);
  const char openers[] = "([{", closers[] = ")]}";
  for (int kind = 0; kind < 3; ++kind) {
    classes.pairing[static_cast<uint8_t>(openers[kind])] = static_cast<uint8_t>(kOpener + kind);
    classes.pairing[static_cast<uint8_t>(closers[kind])] = static_cast<uint8_t>(kCloser + kind);
  }
  classes.pairing['\t'] = kNeutral;
  classes.pairing['\\'] = kEscape;
  classes.pairing['\''] = kQuoteOperator;
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer(c.text.begin(), c.text.end());
    buffer.resize(128, 'x');
    Classified got(128);
    classify_scalar(buffer.data(), c.text.size(), classes, got.bits());
    std::array<std::vector<uint64_t>, kPairLevels> paired;
    for (auto& level : paired) level.resize(3);
    std::vector<uint64_t> inside(3);
    std::vector<uint64_t> quotes(3);
    std::vector<uint32_t> quotes_before(3);
    PairDepth depth{};
    PairBits bits{{}, inside.data(), &depth, quotes.data(), quotes_before.data()};
    for (size_t level = 0; level < kPairLevels; ++level) bits.paired[level] = paired[level].data();
    pair_brackets(buffer.data(), c.text.size(), classes, got.needs_look.data(), bits);
    std::string paired_marks, inside_marks;
    for (size_t i = 0; i < c.text.size(); ++i) {
      const auto bit = [i](const std::vector<uint64_t>& bits) {
        return bits[i / 64] >> (i % 64) & 1;
      };
      const char* const level_marks = "f24p";
      char mark = '.';
      for (size_t level = kPairLevels; level-- > 0;) {
        if (bit(got.needs_look) && !bit(paired[level])) mark = level_marks[level];
      }
      paired_marks += mark;
      inside_marks += bit(inside) ? 'i' : '.';
    }
    EXPECT_EQ(paired_marks, c.paired) << c.text;
    EXPECT_EQ(inside_marks, c.inside) << c.text;
    EXPECT_EQ(depth.kind, c.depth.kind) << c.text;
    EXPECT_EQ(depth.all, c.depth.all) << c.text;
  }
}

// Double quotes that only turn their own stack over are counted, and
// needs_look and the levels leave them out; not after an escape character, nor
// at the start of the buffer, where the byte before is not known.
TEST(ByteClass, CountedQuotes) {
  ByteClassTable classes;
  classes.special.add({'"', '(', ')', '\\'});
  classes.escapes.add('\\');
  take_escapes_in_stride(classes);
  classes.pairing['('] = kOpener;
  classes.pairing[')'] = kCloser;
  classes.pairing['\\'] = kEscape;
  classes.pairing['"'] = kCountedQuote;
  const auto counted = [&classes](const std::string& text, std::vector<uint32_t>& positions) {
    std::vector<uint8_t> buffer(text.begin(), text.end());
    buffer.resize(text.size() + 128);
    Classified got(text.size());
    classify_scalar(buffer.data(), text.size(), classes, got.bits());
    const size_t words = text.size() / 64 + 1;
    std::array<std::vector<uint64_t>, kPairLevels> paired;
    for (auto& level : paired) level.resize(words);
    std::vector<uint64_t> inside(words + 1), quotes(words + 1, ~uint64_t{0});
    std::vector<uint32_t> quotes_before(words + 1, ~uint32_t{0});
    PairDepth depth{};
    PairBits bits{{}, inside.data(), &depth, quotes.data(), quotes_before.data()};
    for (size_t level = 0; level < kPairLevels; ++level) bits.paired[level] = paired[level].data();
    pair_brackets(buffer.data(), text.size(), classes, got.needs_look.data(), bits);
    positions.clear();
    std::string marks;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto bit = [i](const std::vector<uint64_t>& array) {
        return (array[i / 64] >> (i % 64) & 1) != 0;
      };
      if (i % 64 == 0) {
        EXPECT_EQ(quotes_before[i / 64], positions.size()) << text;
      }
      const bool quote = bit(quotes);
      if (quote) positions.push_back(static_cast<uint32_t>(i));
      EXPECT_FALSE(quote && (bit(got.needs_look) || bit(paired[0]))) << text;
      marks += quote ? 'q' : bit(got.needs_look) ? '^' : '.';
    }
    EXPECT_EQ(quotes_before[(text.size() + 63) / 64], positions.size()) << text;
    return marks;
  };
  std::vector<uint32_t> positions;
  // A pair passes over the quotes in it.
  EXPECT_EQ(counted("\"a(\"b\")", positions), "^.^q.q^");
  EXPECT_EQ(counted("x\\\"y\\\\\"", positions), ".^^.^^^");
  std::string text(70, 'a');
  text[10] = text[20] = text[30] = text[65] = '"';
  EXPECT_EQ(counted(text, positions).find('^'), std::string::npos);
  EXPECT_EQ(positions, (std::vector<uint32_t>{10, 20, 30, 65}));
  // However many there are.
  EXPECT_EQ(counted("x" + std::string(9000, '"'), positions), "." + std::string(9000, 'q'));
}

}  // namespace
}  // namespace pairscan
