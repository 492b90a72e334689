/*
 * Finds the bytes of a buffer that belong to a marked set and gives them as a bit map, one 64-bit
 * word for each 64 bytes. The set is built with clear and then mark, which fill a table of 256
 * entries for the scalar loop and two nibble tables for the vector kernels. The kernels give the
 * same bits as long as no byte from 128 up is marked. kernel_function falls back to the scalar
 * loop where the processor lacks the kernel asked for.
 */
#include "byte_class.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pairscan {

void ByteClassTable::clear() {
  special.fill(0);
  low_nibble.fill(0);
  high_nibble.fill(0);
  // Entry h holds bit h alone, and entries 8 to 15 stay 0, so no byte from 128 up can match. A
  // table that was never cleared lacks these bits, and the vector kernels would find nothing in
  // it.
  for (unsigned h = 0; h < 8; ++h) high_nibble[h] = static_cast<uint8_t>(1u << h);
}

// For "(" (0x28) bit 2 is set in low_nibble[8], and high_nibble[2] is 4, so the two share a bit.
// "8" (0x38) reads the same low entry but high_nibble[3], which is 8, and does not match.
void ByteClassTable::mark(uint8_t byte) {
  special[byte] = 1;
  // Bytes from 128 up have no handler and are never marked; the vector
  // kernels rely on it.
  if (byte < 128) low_nibble[byte & 15] |= static_cast<uint8_t>(1u << (byte >> 4));
}

void ByteClassTable::mark(std::initializer_list<uint8_t> bytes) {
  for (uint8_t byte : bytes) mark(byte);
}

namespace {

// Clears the bits of the last word that stand for bytes past size.
void clear_tail(size_t size, uint64_t* bits) {
  // With size 70 the mask is 63 and keeps bits 0 to 5 of word 1. At a multiple of 64 no word is
  // partial, and bits[size / 64] would lie past the last one written.
  if (size % 64 != 0) bits[size / 64] &= (uint64_t{1} << (size % 64)) - 1;
}

}  // namespace

void classify_scalar(const uint8_t* data, size_t size, const ByteClassTable& classes,
                     uint64_t* bits) {
  for (size_t block = 0; block < size; block += 64) {
    uint64_t word = 0;
    // The last block is cut at size, so this loop reads no padding and has no tail to clear.
    const size_t length = size - block < 64 ? size - block : 64;
    for (size_t i = 0; i < length; ++i) {
      word |= uint64_t{classes.special[data[block + i]]} << i;
    }
    bits[block / 64] = word;
  }
}

#if defined(__x86_64__) || defined(__i386__)

__attribute__((target("ssse3"))) void classify_ssse3(const uint8_t* data, size_t size,
                                                     const ByteClassTable& classes,
                                                     uint64_t* bits) {
  const __m128i low_table =
      _mm_load_si128(reinterpret_cast<const __m128i*>(classes.low_nibble.data()));
  const __m128i high_table =
      _mm_load_si128(reinterpret_cast<const __m128i*>(classes.high_nibble.data()));
  const __m128i nibble = _mm_set1_epi8(0x0f);
  const __m128i zero = _mm_setzero_si128();
  for (size_t block = 0; block < size; block += 64) {
    uint64_t word = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + block + 16 * part));
      // The shift works on 16-bit lanes and brings in bits of the neighbouring byte; the mask
      // drops them. It also keeps each index below 16, since the shuffle gives 0 for an index with
      // its top bit set.
      const __m128i hits = _mm_and_si128(
          _mm_shuffle_epi8(low_table, _mm_and_si128(bytes, nibble)),
          _mm_shuffle_epi8(high_table, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble)));
      const auto misses = static_cast<uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(hits, zero))));
      // Inverting sets the upper 48 bits as well; without the cut to 16 they would spill into the
      // parts that follow.
      word |= (~misses & 0xffffu) << (16 * part);
    }
    bits[block / 64] = word;
  }
  clear_tail(size, bits);
}

namespace {

// The special bytes among 32 as 32 bits.
__attribute__((target("avx2"), always_inline)) inline uint64_t special_bits_32(const uint8_t* p,
                                                                               __m256i low_table,
                                                                               __m256i high_table) {
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i found = _mm256_and_si256(
      _mm256_shuffle_epi8(low_table, _mm256_and_si256(bytes, nibble)),
      _mm256_shuffle_epi8(high_table, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
  const auto misses =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(found, _mm256_setzero_si256())));
  // Inverted as 32 bits and only then widened, so the upper half is 0 and the caller can join two
  // results with an or.
  return ~misses;
}

}  // namespace

__attribute__((target("avx2"))) void classify_avx2(const uint8_t* data, size_t size,
                                                   const ByteClassTable& classes, uint64_t* bits) {
  // The AVX2 shuffle looks up within each 128-bit half, so both halves need a copy of the table.
  const __m256i low_table = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(classes.low_nibble.data())));
  const __m256i high_table = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(classes.high_nibble.data())));
  for (size_t block = 0; block < size; block += 64) {
    bits[block / 64] = special_bits_32(data + block, low_table, high_table) |
                       special_bits_32(data + block + 32, low_table, high_table) << 32;
  }
  clear_tail(size, bits);
}

#endif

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
