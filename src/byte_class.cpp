#include "byte_class.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pairscan {

void ByteClassTable::clear() {
  special.fill(0);
  low_nibble.fill(0);
  high_nibble.fill(0);
  for (unsigned h = 0; h < 8; ++h) high_nibble[h] = static_cast<uint8_t>(1u << h);
}

void ByteClassTable::mark(uint8_t byte) {
  special[byte] = 1;
  // Bytes from 128 up have no handler and are never marked; the vector
  // kernels rely on it.
  if (byte < 128) low_nibble[byte & 15] |= static_cast<uint8_t>(1u << (byte >> 4));
}

void ByteClassTable::mark(std::initializer_list<uint8_t> bytes) {
  for (uint8_t byte : bytes) mark(byte);
}

const uint8_t* find_special_scalar(const uint8_t* begin, const uint8_t* end,
                                   const ByteClassTable& classes) {
  const uint8_t* p = begin;
  while (p < end && !classes.special[*p]) ++p;
  return p;
}

#if defined(__x86_64__) || defined(__i386__)

__attribute__((target("ssse3"))) const uint8_t* find_special_ssse3(const uint8_t* begin,
                                                                   const uint8_t* end,
                                                                   const ByteClassTable& classes) {
  const __m128i low_table =
      _mm_load_si128(reinterpret_cast<const __m128i*>(classes.low_nibble.data()));
  const __m128i high_table =
      _mm_load_si128(reinterpret_cast<const __m128i*>(classes.high_nibble.data()));
  const __m128i nibble = _mm_set1_epi8(0x0f);
  for (const uint8_t* p = begin; p < end; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_and_si128(bytes, nibble);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i hits =
        _mm_and_si128(_mm_shuffle_epi8(low_table, low), _mm_shuffle_epi8(high_table, high));
    const unsigned misses =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(hits, _mm_setzero_si128())));
    if (misses != 0xffffu) {
      const uint8_t* hit = p + __builtin_ctz(~misses);
      return hit < end ? hit : end;
    }
  }
  return end;
}

__attribute__((target("avx2"))) const uint8_t* find_special_avx2(const uint8_t* begin,
                                                                 const uint8_t* end,
                                                                 const ByteClassTable& classes) {
  const __m256i low_table = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(classes.low_nibble.data())));
  const __m256i high_table = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(classes.high_nibble.data())));
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  const __m256i zero = _mm256_setzero_si256();
  for (const uint8_t* p = begin; p < end; p += 64) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i first_hits = _mm256_and_si256(
        _mm256_shuffle_epi8(low_table, _mm256_and_si256(first, nibble)),
        _mm256_shuffle_epi8(high_table, _mm256_and_si256(_mm256_srli_epi16(first, 4), nibble)));
    const __m256i second_hits = _mm256_and_si256(
        _mm256_shuffle_epi8(low_table, _mm256_and_si256(second, nibble)),
        _mm256_shuffle_epi8(high_table, _mm256_and_si256(_mm256_srli_epi16(second, 4), nibble)));
    const uint64_t misses =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(first_hits, zero))) |
        (static_cast<uint64_t>(
             static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(second_hits, zero))))
         << 32);
    if (misses != ~uint64_t{0}) {
      const uint8_t* hit = p + __builtin_ctzll(~misses);
      return hit < end ? hit : end;
    }
  }
  return end;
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

FindSpecialFn kernel_function(Kernel kernel) {
#if defined(__x86_64__) || defined(__i386__)
  if (kernel == Kernel::kAvx2 && kernel_supported(kernel)) return find_special_avx2;
  if (kernel == Kernel::kSsse3 && kernel_supported(kernel)) return find_special_ssse3;
#else
  (void)kernel;
#endif
  return find_special_scalar;
}

}  // namespace pairscan
