// Reading ahead: worker threads read the next blocks of a large input and
// classify them while the checker works through the current one. The reads
// are made one after another, in the order of the requests; the
// classification of different blocks runs side by side. ReadAheadSource
// owns the blocks and gives them to the reader in order.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "block_source.hpp"
#include "fast/classify.hpp"
#include "fast/threads.hpp"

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
    // Where the classes have line comments: whether the block holds
    // nothing that comments read (see holds_nothing_comments_read).
    bool* comments_plain = nullptr;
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

  // Starts the worker threads of the thread budget, up to the limit set,
  // if they are not running. False when the budget has none or the system
  // refuses even one (which is not asked again), and the caller then reads
  // for itself.
  bool start();
  // The most workers start may start (tests try each number).
  void limit_workers(size_t most) { worker_limit_ = most; }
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
  size_t worker_limit_ = kMaxWorkers;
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

// A block of input with the classification of its bytes (bit i of the
// maps: byte i).
struct ClassifiedBlock {
  static constexpr size_t kSize = BlockSource::kBlockSize;
  static constexpr size_t kWords = kSize / 64 + 1;
  static_assert(kClassifyPadding <= BlockSource::kPadding);
  // Left uninitialised, so that a small input touches only the pages it
  // uses: every read zeroes the padding after what it read, and the bits
  // are written before they are read.
  alignas(64) std::array<uint8_t, kSize + BlockSource::kPadding> bytes;
  std::array<uint64_t, kWords> needs_look;
  std::array<uint64_t, kWords> line_feeds;
  std::array<uint64_t, kWords> line_origins;
  std::array<uint64_t, kWords> quotes;
  std::array<uint32_t, kWords> quotes_before;
  std::array<std::array<uint64_t, kWords>, kPairLevels> paired;
  std::array<uint64_t, kWords> inside;
  PairDepth pair_depth;
  bool comments_plain = false;

  ClassBits class_bits() { return {needs_look.data(), line_feeds.data(), line_origins.data()}; }
  PairBits pair_bits() {
    PairBits bits{{}, inside.data(), &pair_depth, quotes.data(), quotes_before.data()};
    for (size_t level = 0; level < kPairLevels; ++level) bits.paired[level] = paired[level].data();
    return bits;
  }
};

// The blocks of the fast path: each classified as it is read, and the next
// ones of a large input read ahead by workers while the current one is
// checked.
class ReadAheadSource final : public BlockSource {
 public:
  // A read of this many bytes or more from a file or pipe starts reading
  // ahead.
  static constexpr size_t kReadAheadFrom = kBlockSize / 2;

  explicit ReadAheadSource(ClassifyFn classify) : classify_(classify) {}

  // The classes that the blocks of the next input are classified by.
  void set_classes(const ByteClassTable* classes) { classes_ = classes; }
  // The most workers that read ahead (tests try each number).
  void limit_workers(size_t most) { read_ahead_.limit_workers(most); }
  // The block given last.
  const ClassifiedBlock& current() const { return *block_; }

  void attach_fd(int fd) override;
  void attach_memory(const uint8_t* data, size_t size) override;
  void set_read_size(size_t size) override;
  Block next_block() override;

 private:
  void stop_reading_ahead();
  ReadAhead::Request request_for(ClassifiedBlock& block) const;
  using Clock = std::chrono::steady_clock;
  // Takes the time of a block of got bytes that the checker read and
  // classified itself, started at from, into the estimate of what that
  // costs.
  void note_direct_read(Clock::time_point from, ssize_t got);
  // Takes note of a block of got bytes read ahead that the checker asked
  // for at asked and was given at given.
  void note_hand_over(Clock::time_point asked, Clock::time_point given, ssize_t got);
  void judged_from_now();

  // One for each worker that reads ahead, and the one being checked. The
  // first ahead_ + 1 blocks are filled in turn, round a ring.
  static constexpr size_t kBlocks = ReadAhead::kMaxWorkers + 1;
  std::array<ClassifiedBlock, kBlocks> blocks_;
  size_t block_index_ = 0;
  size_t ahead_ = 0;  // reads kept in flight while reading ahead
  // What the checker takes to read and classify a whole block itself, a
  // running estimate over the large blocks it reads (zero until the
  // first); and what it would take for bytes bytes. The first large read
  // of a run fills memory that was never used and takes about twice as
  // long as those after it: it is not timed.
  Clock::duration direct_block_cost_{};
  bool first_large_read_made_ = false;
  Clock::duration direct_cost(size_t bytes) const {
    return direct_block_cost_ * static_cast<Clock::rep>(bytes) / Clock::rep{kBlockSize};
  }
  // The waiting for blocks read ahead, and the bytes they held, since the
  // waiting was judged last (or reading ahead started); it is judged each
  // time this much time has passed, and at once after a wait as long as
  // a slice the scheduler gives a program (which shorter hitches, a
  // wake-up or a worker moved, never reach).
  static constexpr std::chrono::milliseconds kJudgedOver{10};
  static constexpr std::chrono::milliseconds kLongWait{3};
  Clock::time_point judged_from_{};
  Clock::duration waited_{};
  size_t bytes_handed_over_ = 0;
  // The reads the checker makes itself before it reads ahead again, and
  // how many it makes after the next stop.
  static constexpr uint32_t kFirstDirectReads = 256;
  static constexpr uint32_t kMostDirectReads = uint32_t{1} << 16;
  uint32_t direct_reads_left_ = 0;
  uint32_t direct_reads_after_stop_ = kFirstDirectReads;
  ClassifiedBlock* block_ = &blocks_[0];
  ReadAhead read_ahead_;
  int fd_ = -1;
  const uint8_t* memory_ = nullptr;
  size_t memory_left_ = 0;
  size_t read_size_ = kBlockSize;
  const ByteClassTable* classes_ = nullptr;
  const ClassifyFn classify_;
};

}  // namespace pairscan
