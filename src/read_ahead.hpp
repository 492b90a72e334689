// Reading ahead: worker threads read the next blocks of a large input and
// classify them while the checker works through the current one. The reads
// are made one after another, in the order of the requests; the
// classification of different blocks runs side by side. The reader owns
// the blocks and hands out each one it has finished with.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "byte_class.hpp"
#include "waiting.hpp"

namespace pairscan {

class ReadAhead {
 public:
  static constexpr size_t kMaxWorkers = kMaxReadAheadWorkers;

  struct Request {
    int fd = -1;
    uint8_t* bytes = nullptr;
    size_t size = 0;
    const ByteClassTable* classes = nullptr;
    ClassifyFn classify = nullptr;
    ClassBits bits{};
    PairBits pairs{};
    bool find_pairs = false;  // bracket pairs (see pair_brackets)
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

  // Starts the worker threads of the thread budget if they are not
  // running. False when the budget has none or the system refuses even
  // one (which is not asked again), and the caller then reads for itself.
  bool start();
  size_t workers() const { return worker_count_; }
  // Readies for a new input: the next request makes its next read.
  // Nothing may be in flight.
  void restart();
  // Hands the next read to the next worker in turn; at most workers()
  // requests may be in flight.
  void begin(const Request& request);
  // Waits for the oldest request in flight and returns what its read gave.
  Result finish();
  size_t in_flight() const { return static_cast<size_t>(begun_ - finished_); }

 private:
  enum State : uint32_t { kIdle, kRequested, kDone, kQuit };

  struct Worker {
    std::thread thread;
    WaitWord state{kIdle};
    // Written by the side that owns them under state: the request and its
    // number by the reader before kRequested, the result by the worker
    // before kDone.
    Request request;
    uint64_t number = 0;
    Result result;
  };

  void work(Worker& worker);

  std::array<Worker, kMaxWorkers> workers_;
  size_t worker_count_ = 0;
  uint64_t begun_ = 0;
  uint64_t finished_ = 0;
  // How many of the requests have made their read (counted round the
  // values of a WaitWord), and whether one of them met the end or an
  // error: the requests after it read nothing.
  WaitWord reads_made_{0};
  std::atomic<bool> ended_{false};
  bool refused_ = false;
  // How long a wait spins before it sleeps.
  std::chrono::microseconds spin_{0};
};

// Makes the size bytes that a read put into request.bytes ready for the
// checker: zeroes the padding after them and classifies them as the
// request asks.
void prepare_block(const ReadAhead::Request& request, size_t size);

}  // namespace pairscan
