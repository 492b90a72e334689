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
  std::memset(request.bytes + size, 0, BlockSource::kPadding);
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
  const size_t wanted = std::clamp<size_t>(processors > 1 ? processors - 1 : 1, 1,
                                           std::clamp<size_t>(worker_limit_, 1, kMaxWorkers));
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

void ReadAheadSource::stop_reading_ahead() {
  // What is read ahead belongs to an input that is done with.
  while (read_ahead_.in_flight() != 0) read_ahead_.finish();
}

void ReadAheadSource::attach_fd(int fd) {
  stop_reading_ahead();
  fd_ = fd;
  memory_ = nullptr;
  memory_left_ = 0;
}

void ReadAheadSource::attach_memory(const uint8_t* data, size_t size) {
  stop_reading_ahead();
  fd_ = -1;
  memory_ = data;
  memory_left_ = size;
}

void ReadAheadSource::set_read_size(size_t size) {
  read_size_ = std::clamp<size_t>(size, 1, kBlockSize);
}

ReadAhead::Request ReadAheadSource::request_for(ClassifiedBlock& block) const {
  // Finding the bracket pairs costs the workers about what it saves the
  // checker, so it pays only where two or more share the work.
  return {fd_,       block.bytes.data(), read_size_,        classes_,
          classify_, block.class_bits(), block.pair_bits(), read_ahead_.workers() >= 2};
}

BlockSource::Block ReadAheadSource::next_block() {
  if (read_ahead_.in_flight() != 0) {
    // The next block round the ring holds the oldest read in flight; the
    // read after those still in flight goes to the block as far ahead of
    // it as the reads are, which is free.
    const ReadAhead::Result result = read_ahead_.finish();
    block_index_ = (block_index_ + 1) % (ahead_ + 1);
    block_ = &blocks_[block_index_];
    if (result.got > 0) {
      read_ahead_.begin(request_for(blocks_[(block_index_ + ahead_) % (ahead_ + 1)]));
    }
    return {block_->bytes.data(), result.got, result.error_number};
  }
  const Block block = read_block(fd_, &memory_, &memory_left_, block_->bytes.data(), read_size_);
  if (block.got > 0) {
    // Read here, the pairs are found whatever the number of workers.
    ReadAhead::Request request = request_for(*block_);
    request.find_pairs = true;
    prepare_block(request, static_cast<size_t>(block.got));
  }
  // A large read from a file or pipe suggests a large input: while this
  // block is checked, the next ones are read ahead into the others.
  if (block.got > 0 && fd_ >= 0 && classes_ != nullptr &&
      static_cast<size_t>(block.got) >= kReadAheadFrom && read_ahead_.start()) {
    read_ahead_.restart();
    ahead_ = std::min(read_ahead_.workers(), kBlocks - 1);
    for (size_t k = 1; k <= ahead_; ++k) {
      read_ahead_.begin(request_for(blocks_[(block_index_ + k) % (ahead_ + 1)]));
    }
  }
  return block;
}

}  // namespace pairscan
