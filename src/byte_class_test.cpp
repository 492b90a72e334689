/*
 * Checks the classifiers on random tables and data, with the scalar loop as the reference, and
 * against bit maps worked out by hand. Vector kernels that the processor does not support are
 * skipped, so a pass speaks only for those that ran. The buffers are longer than the data because
 * the vector kernels load whole 64-byte blocks.
 */
#include "byte_class.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pairscan {
namespace {

// Every kernel must find exactly the byte that the scalar loop finds, for
// any table, any alignment and any length.
TEST(ByteClass, KernelsAgreeWithScalar) {
  // The seed is fixed, so the round named in a failure can be run again.
  std::mt19937 random(12345);
  std::vector<uint8_t> buffer(4096 + 64);
  for (int round = 0; round < 3000; ++round) {
    ByteClassTable classes;
    classes.clear();
    const int marks = static_cast<int>(random() % 20);
    for (int i = 0; i < marks; ++i) classes.mark(static_cast<uint8_t>(random() % 128));
    const bool sparse = round % 2 == 0;
    for (auto& byte : buffer) {
      // Even rounds are mostly "a" to "c" with about one random byte in 64; odd rounds are random
      // throughout.
      byte = static_cast<uint8_t>(sparse && random() % 64 != 0 ? 'a' + random() % 3 : random());
    }
    const size_t begin = random() % 100;
    // At most 4095, so the 64 bytes after it can still be read; it may equal begin, which tests
    // empty input.
    const size_t end = begin + random() % (4096 - begin);
    classes.backslash_escapes = random() % 2 == 0;
    classes.at_sign_escapes = random() % 2 == 0;
    classes.star_after_escape_matters = random() % 2 == 0;
    // At most 64 words are needed. Starting from all ones shows a tail bit left uncleared, and the
    // spare word shows a write past the end.
    std::vector<uint64_t> expected(65, ~uint64_t{0});
    classify_scalar(buffer.data() + begin, end - begin, classes, expected.data());
    for (Kernel kernel : {Kernel::kSsse3, Kernel::kAvx2}) {
      if (!kernel_supported(kernel)) continue;
      std::vector<uint64_t> got(65, ~uint64_t{0});
      kernel_function(kernel)(buffer.data() + begin, end - begin, classes, got.data());
      ASSERT_EQ(got, expected) << "round " << round << " kernel " << static_cast<int>(kernel);
    }
  }
}

TEST(ByteClass, HighBytesAreNeverSpecial) {
  ByteClassTable classes;
  classes.clear();
  classes.mark({'(', '\n'});
  std::vector<uint8_t> buffer(256 + 64, 0xff);
  // 0xa8 and 0x8a have the low nibbles of the marked "(" and line feed, so only the high nibble
  // keeps them out.
  for (int b = 128; b < 256; ++b) buffer[static_cast<size_t>(b - 128)] = static_cast<uint8_t>(b);
  buffer[200] = '(';
  for (Kernel kernel : {Kernel::kScalar, Kernel::kSsse3, Kernel::kAvx2}) {
    if (!kernel_supported(kernel)) continue;
    std::vector<uint64_t> bits(4);
    kernel_function(kernel)(buffer.data(), 256, classes, bits.data());
    // Byte 200 is bit 8 of word 3, which covers bytes 192 to 255.
    EXPECT_EQ(bits, (std::vector<uint64_t>{0, 0, 0, uint64_t{1} << (200 - 192)}));
  }
}

// An escape followed by a plain byte needs no look of its own.
TEST(ByteClass, QuietEscapes) {
  ByteClassTable classes;
  classes.clear();
  classes.mark({'\n', '\r', '\t', '\\', '{'});
  classes.backslash_escapes = true;
  std::string text = "a\nb\n \n\n\\x\\{\\\\\\*\n";
  const auto special_positions = [&](bool star_matters) {
    classes.star_after_escape_matters = star_matters;
    std::vector<uint8_t> buffer(text.begin(), text.end());
    buffer.resize(128);
    uint64_t bits = 0;
    classify_scalar(buffer.data(), text.size(), classes, &bits);
    std::string marks;
    for (size_t i = 0; i < text.size(); ++i) marks += (bits >> i & 1) ? '^' : '.';
    return marks;
  };
  // a LF b LF blank LF LF \ x \ { \ \ \ * LF
  EXPECT_EQ(special_positions(false), ".^.^.^^..^^^^..^");
  EXPECT_EQ(special_positions(true), ".^.^.^^..^^^^^.^");
}

}  // namespace
}  // namespace pairscan
