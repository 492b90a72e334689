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
  // Escape characters (a backslash, or an at sign in Scribe and Texinfo)
  // whose next character reaches no handler: the pair of an escape and a
  // plain byte does nothing at all.
  bool backslash_escapes = false;
  bool at_sign_escapes = false;
  // In Nroff, backslash, "*" and "(" make a string reference, so an escaped
  // "*" is not a plain pair.
  bool star_after_escape_matters = false;

  void clear();
  void mark(uint8_t byte);
  void mark(std::initializer_list<uint8_t> bytes);
};

// Where the classification of a buffer goes: bit i % 64 of word i / 64 of
// each array is about byte i.
struct ClassBits {
  // Set when the byte needs the scan loop, that is when it is special and
  // not an escape followed by a plain byte (such a pair does nothing).
  uint64_t* special;
  // special without the line feeds that start a line the buffer shows to
  // be non-blank: the first byte after the line feed that is no space or
  // tab lies in the same 64-byte word or the next, inside the buffer, and
  // is no line end. Such a line feed needs no look of its own, since the
  // blank-line detector gives back what it reads.
  uint64_t* settled;
  // Every line feed, so that lines can be counted without looking at them.
  uint64_t* line_feeds;
};

// The kernels load whole 64-byte blocks: this many bytes past the end of
// the data must be readable.
constexpr size_t kClassifyPadding = 64;

// Classifies data[0, size). The bits from size up to the next multiple of
// 64 are cleared. The bytes up to that multiple must be readable (the
// input buffer is padded).
using ClassifyFn = void (*)(const uint8_t* data, size_t size, const ByteClassTable& classes,
                            const ClassBits& bits);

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
