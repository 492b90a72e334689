// Reading ahead: a second thread reads the next block of a large input and
// classifies it while the checker works through the current one. One
// request is in flight at a time; the reader owns both blocks and hands
// the worker the one it has finished with.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "byte_class.hpp"

namespace pairscan {

class ReadAhead {
 public:
  struct Request {
    int fd = -1;
    uint8_t* bytes = nullptr;
    size_t size = 0;
    const ByteClassTable* classes = nullptr;
    ClassifyFn classify = nullptr;
    ClassBits bits{};
    PairBits pairs{};
  };
  // What read(2) gave: a count, 0 at the end, or -1 with the error number.
  struct Result {
    ssize_t got = 0;
    int error_number = 0;
  };

  ReadAhead() = default;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead();

  // Starts the worker thread if it is not running; false when the system
  // refuses one, and the caller then reads for itself.
  bool start();
  // Hands the worker a block to fill; nothing may be in flight.
  void begin(const Request& request);
  // Waits for the block in flight and returns what its read gave.
  Result finish();
  bool in_flight() const { return in_flight_; }

 private:
  enum State : int { kIdle, kRequested, kDone, kQuit };

  void work();

  std::thread worker_;
  std::atomic<int> state_{kIdle};
  bool in_flight_ = false;
  // Written by the side that owns them under state_: the request by the
  // reader before kRequested, the result by the worker before kDone.
  Request request_;
  Result result_;
};

}  // namespace pairscan
