// Which bytes the scan loop must look at one by one. Every other byte would
// reach a handler that does nothing, so a run of them is delivered at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace pairscan {

struct ByteClassTable {
  // special[b] != 0: byte b needs the scan loop.
  std::array<uint8_t, 256> special{};
  // The same set as two nibble tables for the vector kernels: byte b is
  // special when low_nibble[b & 15] & high_nibble[b >> 4] is not 0. Bit h of
  // low_nibble[l] says that byte (h << 4 | l) is special; only bytes below
  // 128 can be, so eight bits cover every high nibble that matters.
  alignas(16) std::array<uint8_t, 16> low_nibble{};
  alignas(16) std::array<uint8_t, 16> high_nibble{};

  void clear();
  void mark(uint8_t byte);
  void mark(std::initializer_list<uint8_t> bytes);
};

// Returns the first special byte in [begin, end), or end. The bytes up to
// 63 past end must be readable (the input buffer is padded).
using FindSpecialFn = const uint8_t* (*)(const uint8_t* begin, const uint8_t* end,
                                         const ByteClassTable& classes);

enum class Kernel { kScalar, kSsse3, kAvx2 };

const uint8_t* find_special_scalar(const uint8_t* begin, const uint8_t* end,
                                   const ByteClassTable& classes);
#if defined(__x86_64__) || defined(__i386__)
const uint8_t* find_special_ssse3(const uint8_t* begin, const uint8_t* end,
                                  const ByteClassTable& classes);
const uint8_t* find_special_avx2(const uint8_t* begin, const uint8_t* end,
                                 const ByteClassTable& classes);
#endif

// The widest kernel that this processor runs.
Kernel best_kernel();
bool kernel_supported(Kernel kernel);
FindSpecialFn kernel_function(Kernel kernel);

}  // namespace pairscan
