/*
 * Fills a buffer with the next bytes of a descriptor or of memory and zeroes the padding behind
 * them. The attach calls choose the input, and each next_block overwrites the bytes that the block
 * before it pointed to.
 */
#include "block_source.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pairscan {

BlockSource::Block read_block(int fd, const uint8_t** memory, size_t* memory_left, uint8_t* bytes,
                              size_t size) {
  BlockSource::Block block{bytes, 0, 0};
  if (fd >= 0) {
    do {
      block.got = ::read(fd, bytes, size);
    } while (block.got < 0 && errno == EINTR);
    if (block.got < 0) block.error_number = errno;
  } else {
    const size_t got = std::min(*memory_left, size);
    if (got > 0) std::memcpy(bytes, *memory, got);
    *memory += got;
    *memory_left -= got;
    block.got = static_cast<ssize_t>(got);
  }
  // Otherwise bytes of a longer earlier block could show in the padding. The buffer must hold size
  // + kPadding bytes.
  if (block.got > 0) std::memset(bytes + block.got, 0, BlockSource::kPadding);
  return block;
}

void DirectBlockSource::attach_fd(int fd) {
  fd_ = fd;
  memory_ = nullptr;
  memory_left_ = 0;
}

void DirectBlockSource::attach_memory(const uint8_t* data, size_t size) {
  fd_ = -1;
  memory_ = data;
  memory_left_ = size;
}

void DirectBlockSource::set_read_size(size_t size) {
  // At size 0 a read would give 0 bytes, which means the end.
  read_size_ = std::clamp<size_t>(size, 1, kBlockSize);
}

BlockSource::Block DirectBlockSource::next_block() {
  return read_block(fd_, &memory_, &memory_left_, bytes_, read_size_);
}

}  // namespace pairscan
