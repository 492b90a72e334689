#include "fast/read_ahead.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "fast/threads.hpp"

namespace pairscan {

namespace {

// Waking a thread through the kernel costs both sides tens of
// microseconds, the more on a virtual machine, and the blocks of a large
// input are handed over 40 to 100 microseconds apart. So a wait
// first spins for a few times that, and mostly ends with neither side in
// the kernel (a notify finds no sleeper); only a wait on a slow input or
// an idle reader goes on to sleep. Where the threads would outnumber the
// processors, a spinning thread could only hold back the one it waits
// for, and none spins.
constexpr std::chrono::microseconds kSpinBeforeSleep{300};
// Where the checker is the slower side, a worker waits for its next
// request longer than it spins: as long as the checker takes for a block
// times the number of workers. A worker asleep in the kernel would have
// the checker wake it, at the checker's cost, for a block it needs only
// that much later; so the worker dozes a while first, looking again every
// few tens of microseconds, and only then sleeps until woken.
constexpr std::chrono::microseconds kDozeBeforeSleep{3000};

}  // namespace

void prepare_block(const ReadAhead::Request& request, size_t size) {
  std::memset(request.bytes + size, 0, kClassifyPadding);
  if (request.classes == nullptr) return;
  request.classify(request.bytes, size, *request.classes, request.bits);
  if (request.find_pairs) {
    pair_brackets(request.bytes, size, *request.classes, request.bits.settled, request.pairs);
  } else {
    *request.pairs.depth = PairDepth{{}, kPairsNotFound};
  }
}

ReadAhead::~ReadAhead() {
  while (in_flight() != 0) finish();
  for (size_t k = 0; k < worker_count_; ++k) {
    workers_[k].state.store(kQuit, std::memory_order_release);
    workers_[k].state.notify_one();
    workers_[k].thread.join();
  }
}

bool ReadAhead::start() {
  if (worker_count_ != 0) return true;
  const unsigned processors = usable_processors();
  const size_t wanted = std::clamp<size_t>(processors > 1 ? processors - 1 : 1, 1, kMaxWorkers);
  spin_ = processors > wanted ? kSpinBeforeSleep : kNoWait;
  try {
    for (; worker_count_ < wanted; ++worker_count_) {
      Worker& worker = workers_[worker_count_];
      worker.thread = std::thread([this, &worker] { work(worker); });
    }
  } catch (const std::system_error&) {
    // As many as started do the work.
  }
  return worker_count_ != 0;
}

void ReadAhead::restart() {
  begun_ = finished_ = 0;
  reads_made_.store(0, std::memory_order_relaxed);
  ended_.store(false, std::memory_order_relaxed);
}

void ReadAhead::begin(const Request& request) {
  Worker& worker = workers_[begun_ % worker_count_];
  worker.request = request;
  worker.number = begun_++;
  worker.state.store(kRequested, std::memory_order_release);
  worker.state.notify_one();
}

ReadAhead::Result ReadAhead::finish() {
  Worker& worker = workers_[finished_++ % worker_count_];
  // The workers are usually done before the checker needs the block, so
  // the wait rarely sleeps.
  wait_until(worker.state, spin_, kNoWait, [](int s) { return s == kDone; });
  worker.state.store(kIdle, std::memory_order_relaxed);
  return worker.result;
}

void ReadAhead::work(Worker& worker) {
  // A wait that may not spin may not doze either.
  const auto doze = spin_.count() != 0 ? kDozeBeforeSleep : kNoWait;
  for (;;) {
    const int s =
        wait_until(worker.state, spin_, doze, [](int s) { return s == kRequested || s == kQuit; });
    if (s == kQuit) return;
    const Request request = worker.request;
    const uint64_t number = worker.number;
    // The reads of one input follow each other in the order of the
    // requests; after the end or an error there is nothing more to read.
    wait_until(reads_made_, spin_, kNoWait, [number](uint64_t made) { return made == number; });
    ssize_t got = 0;
    int error_number = 0;
    if (!ended_.load(std::memory_order_acquire)) {
      do {
        got = ::read(request.fd, request.bytes, request.size);
      } while (got < 0 && errno == EINTR);
      if (got < 0) error_number = errno;
      if (got <= 0) ended_.store(true, std::memory_order_release);
    }
    reads_made_.store(number + 1, std::memory_order_release);
    reads_made_.notify_all();
    worker.result = Result{got, error_number};
    if (got > 0) prepare_block(request, static_cast<size_t>(got));
    worker.state.store(kDone, std::memory_order_release);
    worker.state.notify_one();
  }
}

}  // namespace pairscan
