#include "fast/read_ahead.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "fast/threads.hpp"
#include "syntax.hpp"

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
  std::memset(request.bytes + size, 0, BlockSource::kPadding);
  if (request.classes == nullptr) return;
  request.classify(request.bytes, size, *request.classes, request.bits);
  if (request.classes->line_comments) {
    *request.comments_plain = holds_nothing_comments_read(request.bytes, size);
  }
  if (request.find_pairs) {
    pair_brackets(request.bytes, size, *request.classes, request.bits.needs_look, request.pairs,
                  request.classes->line_comments && *request.comments_plain);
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
  const size_t wanted = std::min({budget.workers, kMaxWorkers, std::max<size_t>(worker_limit_, 1)});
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
  return {fd_,
          block.bytes.data(),
          read_size_,
          classes_,
          classify_,
          block.class_bits(),
          block.pair_bits(),
          read_ahead_.workers() >= 2,
          &block.comments_plain};
}

void ReadAheadSource::note_direct_read(Clock::time_point from, ssize_t got) {
  // Smaller reads say more about the system call than about the bytes.
  if (got < static_cast<ssize_t>(kReadAheadFrom)) return;
  if (!first_large_read_made_) {
    first_large_read_made_ = true;
    return;
  }
  const Clock::duration block_cost = (Clock::now() - from) * Clock::rep{kBlockSize} / got;
  direct_block_cost_ = direct_block_cost_ == Clock::duration::zero()
                           ? block_cost
                           : direct_block_cost_ + (block_cost - direct_block_cost_) / 8;
}

void ReadAheadSource::note_hand_over(Clock::time_point asked, Clock::time_point given,
                                     ssize_t got) {
  if (direct_reads_left_ != 0) return;  // stopped already
  const Clock::duration wait = given - asked;
  waited_ += wait;
  if (got > 0) bytes_handed_over_ += static_cast<size_t>(got);
  // A wait of a scheduler's slice, longer than reading the blocks in
  // flight here would have taken, is another program holding a processor
  // of the workers: on a busy machine that comes at every block, and
  // short inputs are done before the waiting is judged.
  const bool slice_lost =
      wait >= kLongWait && wait > direct_cost((read_ahead_.in_flight() + 1) * read_size_);
  if (!slice_lost && given - judged_from_ < kJudgedOver) return;
  // Where the checker waited for the blocks longer than reading and
  // classifying them itself would have taken, it does so, for a while,
  // each time for twice as long: other programs hold the processors, or
  // the input trickles in.
  if (slice_lost || waited_ > direct_cost(bytes_handed_over_)) {
    direct_reads_left_ = direct_reads_after_stop_;
    direct_reads_after_stop_ = std::min(direct_reads_after_stop_ * 2, kMostDirectReads);
  }
  judged_from_now();
}

void ReadAheadSource::judged_from_now() {
  judged_from_ = Clock::now();
  waited_ = Clock::duration::zero();
  bytes_handed_over_ = 0;
}

BlockSource::Block ReadAheadSource::next_block() {
  if (read_ahead_.in_flight() != 0) {
    // The next block round the ring holds the oldest read in flight; the
    // read after those still in flight goes to the block as far ahead of
    // it as the reads are, which is free.
    const auto asked = Clock::now();
    const ReadAhead::Result result = read_ahead_.finish();
    note_hand_over(asked, Clock::now(), result.got);
    block_index_ = (block_index_ + 1) % (ahead_ + 1);
    block_ = &blocks_[block_index_];
    if (result.got > 0 && direct_reads_left_ == 0) {
      read_ahead_.begin(request_for(blocks_[(block_index_ + ahead_) % (ahead_ + 1)]));
    }
    return {block_->bytes.data(), result.got, result.error_number};
  }
  const auto from = Clock::now();
  const Block block = read_block(fd_, &memory_, &memory_left_, block_->bytes.data(), read_size_);
  if (block.got > 0) {
    // Read here, the pairs are found whatever the number of workers.
    ReadAhead::Request request = request_for(*block_);
    request.find_pairs = true;
    prepare_block(request, static_cast<size_t>(block.got));
  }
  if (fd_ >= 0) note_direct_read(from, block.got);
  // A large read from a file or pipe suggests a large input: while this
  // block is checked, the next ones are read ahead into the others, once
  // what reading here costs is known.
  if (direct_reads_left_ != 0) --direct_reads_left_;
  if (block.got > 0 && fd_ >= 0 && classes_ != nullptr &&
      static_cast<size_t>(block.got) >= kReadAheadFrom && direct_reads_left_ == 0 &&
      direct_block_cost_ != Clock::duration::zero() && read_ahead_.start()) {
    read_ahead_.restart();
    ahead_ = std::min(read_ahead_.workers(), kBlocks - 1);
    judged_from_now();
    for (size_t k = 1; k <= ahead_; ++k) {
      read_ahead_.begin(request_for(blocks_[(block_index_ + k) % (ahead_ + 1)]));
    }
  }
  return block;
}

}  // namespace pairscan
