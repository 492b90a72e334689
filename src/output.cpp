#include "output.hpp"

#include <unistd.h>

#include <cerrno>

namespace pairscan {

void OutputStream::put_decimal(int64_t value) {
  char digits[24];
  char* p = digits + sizeof digits;
  // Work on the magnitude as unsigned, so the most negative value has one.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  write(std::string_view(p, static_cast<size_t>(digits + sizeof digits - p)));
}

void OutputStream::flush() {
  if (length_ == 0) return;
  emit(buffer_.data(), length_);
  length_ = 0;
}

void OutputStream::write_slow(std::string_view text) {
  flush();
  if (text.size() >= kBufferSize) {
    emit(text.data(), text.size());
    return;
  }
  std::char_traits<char>::copy(buffer_.data(), text.data(), text.size());
  length_ = text.size();
}

void OutputStream::emit(const char* data, size_t size) {
  if (capture_ != nullptr) {
    capture_->append(data, size);
    return;
  }
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // What cannot be written is dropped; the run goes on and reports the
      // failure when it ends.
      if (!failed_) failed_name_ = name_;
      failed_ = true;
      return;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void OutputStream::reopen(int new_fd, std::string_view name) {
  flush();
  if (capture_ == nullptr && new_fd != fd_) {
    ::dup2(new_fd, fd_);
  }
  if (new_fd != fd_) ::close(new_fd);
  name_ = name;
}

}  // namespace pairscan
