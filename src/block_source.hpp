// Where the reader's bytes come from: an input read in blocks, each padded
// past its end. The reader has a source of its own that reads each block
// when it is needed; a faster one may read ahead and classify on other
// threads, and give the reader the same bytes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace pairscan {

class BlockSource {
 public:
  // The most bytes of a block: as much as a pipe holds. With its bit maps
  // a block of the fast path takes about 2.2 times its size, and seven of
  // them are filled in turn (six read ahead while one is checked), half of
  // the program's memory. Six workers give each more time for its block
  // than four with larger blocks.
  static constexpr size_t kBlockSize = size_t{64} << 10;
  static_assert(kBlockSize % 64 == 0, "bit maps cover whole words");
  // Zeroed bytes after the last of a block: kernels load whole 64-byte
  // words, and a look at blanks loads eight bytes at once.
  static constexpr size_t kPadding = 64;

  // What a read gave: got bytes at data (padded), 0 at the end, or -1 with
  // the error number.
  struct Block {
    const uint8_t* data = nullptr;
    ssize_t got = 0;
    int error_number = 0;
  };

  // Starts a new input read from a file descriptor, or from memory.
  virtual void attach_fd(int fd) = 0;
  virtual void attach_memory(const uint8_t* data, size_t size) = 0;
  // Largest number of bytes taken at once (1 to kBlockSize).
  virtual void set_read_size(size_t size) = 0;
  // The next block of the current input; the one before it is no longer
  // used.
  virtual Block next_block() = 0;

 protected:
  ~BlockSource() = default;
};

// Reads a block of at most size bytes from fd, or from the memory at
// *memory (of which *memory_left bytes are left) where fd is negative, to
// bytes, and zeroes the padding after it.
BlockSource::Block read_block(int fd, const uint8_t** memory, size_t* memory_left, uint8_t* bytes,
                              size_t size);

// The reader's own source: one block, read when it is needed.
class DirectBlockSource final : public BlockSource {
 public:
  void attach_fd(int fd) override;
  void attach_memory(const uint8_t* data, size_t size) override;
  void set_read_size(size_t size) override;
  Block next_block() override;

 private:
  int fd_ = -1;
  const uint8_t* memory_ = nullptr;
  size_t memory_left_ = 0;
  size_t read_size_ = kBlockSize;
  // Left uninitialised, so that a small input touches only the pages it
  // uses.
  alignas(64) uint8_t bytes_[kBlockSize + kPadding];
};

}  // namespace pairscan
