#include "read_ahead.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "waiting.hpp"

namespace pairscan {

namespace {

// Where the checker is the slower side, a worker waits for its next
// request longer than it spins: as long as the checker takes for a block
// times the number of workers. A worker asleep in the kernel would have
// the checker wake it, at the checker's cost, for a block it needs only
// that much later; so the worker dozes a while first, looking again every
// few tens of microseconds, and only then sleeps until woken.
constexpr std::chrono::microseconds kDozeBeforeSleep{3000};

constexpr uint32_t read_number(uint64_t number) {
  return static_cast<uint32_t>(number) & WaitWord::kValueMask;
}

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
    workers_[k].state.set(kQuit);
    workers_[k].thread.join();
  }
}

bool ReadAhead::start() {
  if (worker_count_ != 0) return true;
  const ThreadBudget& budget = thread_budget();
  if (refused_ || budget.workers == 0) return false;
  const size_t wanted = std::min(budget.workers, kMaxWorkers);
  spin_ = budget.spin ? kSpinBeforeSleep : kNoWait;
  try {
    for (; worker_count_ < wanted; ++worker_count_) {
      Worker& worker = workers_[worker_count_];
      worker.thread = std::thread([this, &worker] { work(worker); });
    }
  } catch (const std::system_error&) {
    // As many as started do the work.
  }
  refused_ = worker_count_ == 0;
  return worker_count_ != 0;
}

void ReadAhead::restart() {
  begun_ = finished_ = 0;
  reads_made_.set(0);
  ended_.store(false, std::memory_order_relaxed);
}

void ReadAhead::begin(const Request& request) {
  Worker& worker = workers_[begun_ % worker_count_];
  worker.request = request;
  worker.number = begun_++;
  worker.state.set(kRequested);
}

ReadAhead::Result ReadAhead::finish() {
  Worker& worker = workers_[finished_++ % worker_count_];
  // The workers are usually done before the checker needs the block, so
  // the wait rarely sleeps. The state stays kDone until the next request
  // for this worker, which comes before the next wait for it.
  worker.state.wait_until(spin_, kNoWait, [](uint32_t s) { return s == kDone; });
  return worker.result;
}

void ReadAhead::work(Worker& worker) {
  // A wait that may not spin may not doze either.
  const auto doze = spin_.count() != 0 ? kDozeBeforeSleep : kNoWait;
  for (;;) {
    const uint32_t s =
        worker.state
            .wait_until(spin_, doze, [](uint32_t s) { return s == kRequested || s == kQuit; })
            .value;
    if (s == kQuit) return;
    const Request request = worker.request;
    const uint64_t number = worker.number;
    // The reads of one input follow each other in the order of the
    // requests; after the end or an error there is nothing more to read.
    reads_made_.wait_until(spin_, kNoWait,
                           [number](uint32_t made) { return made == read_number(number); });
    ssize_t got = 0;
    int error_number = 0;
    if (!ended_.load(std::memory_order_acquire)) {
      do {
        got = ::read(request.fd, request.bytes, request.size);
      } while (got < 0 && errno == EINTR);
      if (got < 0) error_number = errno;
      if (got <= 0) ended_.store(true, std::memory_order_release);
    }
    reads_made_.set(read_number(number + 1));
    worker.result = Result{got, error_number};
    if (got > 0) prepare_block(request, static_cast<size_t>(got));
    worker.state.set(kDone);
  }
}

}  // namespace pairscan
