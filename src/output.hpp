// A buffered output stream over a file descriptor, or over a string for
// tests. The checker's report and message streams are two of these, standing
// for the process's standard output and standard error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records.hpp"

namespace pairscan {

class RecordSink;

// The longest text of a signed 64-bit number.
constexpr size_t kMaxDecimalLength = 20;
// Writes value in decimal to out (room for kMaxDecimalLength characters);
// returns the length. The bytes of the room after the text may be
// overwritten.
size_t format_decimal(int64_t value, char* out);

class OutputStream {
 public:
  static constexpr size_t kBufferSize = size_t{1} << 16;

  // Writes to the file descriptor fd (which the stream does not own).
  OutputStream(int fd, std::string_view name) : fd_(fd), name_(name) {}
  // Appends everything to *capture instead.
  explicit OutputStream(std::string* capture) : capture_(capture) {}
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  ~OutputStream() { flush(); }

  void write(std::string_view text) {
    if (text.size() > kBufferSize - length_) {
      write_slow(text);
      return;
    }
    std::char_traits<char>::copy(buffer_.data() + length_, text.data(), text.size());
    length_ += text.size();
  }
  void put(char c) {
    if (length_ == kBufferSize) spill();
    buffer_[length_++] = c;
  }
  void put_decimal(int64_t value);
  // Lets fill write at most most (no more than kBufferSize) characters
  // straight into the buffer; fill returns how many it wrote.
  template <typename Fill>
  void write_in_place(size_t most, Fill&& fill) {
    if (most > kBufferSize - length_) spill();
    length_ += fill(buffer_.data() + length_);
  }
  // Writes out what the stream holds, through its record sink too.
  void flush();

  // A place in what the stream has taken; take_back_to forgets what came
  // after it, while none of that has been written out. What the stream
  // holds goes to its record sink first, so that the sink's mark covers it.
  struct Mark {
    uint64_t passed_on;
    size_t length;
    RecordSinkMark sink;
  };
  Mark mark();
  // False, forgetting nothing, where some of it has been written out.
  bool take_back_to(const Mark& mark);

  // From now on the stream writes through sink, which takes the counted
  // diagnostics as records in between.
  void send_through(RecordSink& sink) { sink_ = &sink; }
  // The sink to add a record to, once the text before it is passed on;
  // nullptr when the stream has none.
  RecordSink* record_sink() {
    if (sink_ != nullptr && length_ != 0) spill();
    return sink_;
  }

  // Points the stream at the open file descriptor new_fd in place (it takes
  // it over), under the name that failure notices show.
  void reopen(int new_fd, std::string_view name);
  // Every write fails, as on a closed descriptor, until the stream is
  // reopened: what the descriptor now holds stands in for one that was
  // closed.
  void write_as_closed() { closed_ = true; }

  int fd() const { return fd_; }
  std::string_view name() const { return name_; }
  // Whether a write has failed, and the name the stream had at the first
  // failure.
  bool failed() const;
  std::string_view failed_name() const;

 private:
  // Passes on what the buffer holds.
  void spill();
  void write_slow(std::string_view text);
  void emit(const char* data, size_t size);
  void note_failure();
  // Waits until the descriptor takes more; false when it cannot tell.
  bool wait_until_writable() const;

  int fd_ = -1;
  std::string* capture_ = nullptr;
  RecordSink* sink_ = nullptr;
  std::string_view name_;
  bool closed_ = false;
  bool failed_ = false;
  std::string_view failed_name_;
  size_t length_ = 0;
  uint64_t passed_on_ = 0;  // how many times text was written out
  std::array<char, kBufferSize> buffer_;
};

}  // namespace pairscan
