#include "fast/read_ahead.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "block_source.hpp"
#include "rules.hpp"
#include "settings.hpp"

namespace pairscan {
namespace {

std::string random_text(size_t length, uint32_t seed) {
  std::mt19937 random(seed);
  std::string text(length, ' ');
  for (char& c : text) c = static_cast<char>(random() % 4 == 0 ? random() : "ab(\n"[random() % 4]);
  return text;
}

// Everything a source delivers for one input, block after block, with the
// padding after each block checked to be zero.
std::string delivered(BlockSource& source) {
  std::string bytes;
  for (;;) {
    const BlockSource::Block block = source.next_block();
    EXPECT_GE(block.got, 0) << "error " << block.error_number;
    if (block.got <= 0) return bytes;
    bytes.append(reinterpret_cast<const char*>(block.data), static_cast<size_t>(block.got));
    for (size_t k = 0; k < BlockSource::kPadding; ++k) {
      EXPECT_EQ(block.data[block.got + static_cast<ssize_t>(k)], 0) << "padding byte " << k;
    }
  }
}

// Writes text into a pipe in pieces of the given size, on a thread of its
// own, and returns the end to read from.
int pipe_with(const std::string& text, size_t piece, std::thread& writer) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  writer = std::thread([text, piece, fd = ends[1]] {
    for (size_t at = 0; at < text.size();) {
      const ssize_t written = ::write(fd, text.data() + at, std::min(piece, text.size() - at));
      if (written <= 0) break;
      at += static_cast<size_t>(written);
    }
    ::close(fd);
  });
  return ends[0];
}

// The blocks of a pipe come in order and whole, whether read ahead or not,
// for every number of workers, read size and input length.
TEST(ReadAheadSource, DeliversThePipesBytesInOrder) {
  Settings settings;
  InputRules rules;
  derive_input_rules(settings, rules);
  ByteClassTable classes;
  derive_byte_classes(rules, classes);
  const size_t block = BlockSource::kBlockSize;
  const size_t read_ahead_from = ReadAheadSource::kReadAheadFrom;
  for (size_t workers : {size_t{1}, size_t{2}, size_t{3}, ReadAhead::kMaxWorkers}) {
    for (size_t read_size : {size_t{1000}, read_ahead_from, block}) {
      for (size_t length : {size_t{0}, size_t{1}, read_ahead_from - 1, read_ahead_from, block,
                            block + 1, 9 * block + 17}) {
        for (size_t piece : {size_t{4096}, size_t{1} << 20}) {
          const std::string text = random_text(length, static_cast<uint32_t>(length + workers));
          auto source = std::make_unique<ReadAheadSource>(classify_scalar);
          source->limit_workers(workers);
          source->set_classes(&classes);
          source->set_read_size(read_size);
          std::thread writer;
          const int fd = pipe_with(text, piece, writer);
          source->attach_fd(fd);
          EXPECT_EQ(delivered(*source), text)
              << "workers " << workers << " read size " << read_size << " length " << length;
          writer.join();
          ::close(fd);
        }
      }
    }
  }
}

// A second input starts afresh, even where the first was left while its
// blocks were read ahead.
TEST(ReadAheadSource, AnInputLeftEarlyLeavesNothingForTheNext) {
  Settings settings;
  InputRules rules;
  derive_input_rules(settings, rules);
  ByteClassTable classes;
  derive_byte_classes(rules, classes);
  auto source = std::make_unique<ReadAheadSource>(classify_scalar);
  source->set_classes(&classes);
  const std::string first = random_text(20 * BlockSource::kBlockSize, 1);
  std::thread writer;
  const int fd = pipe_with(first, size_t{1} << 20, writer);
  source->attach_fd(fd);
  ASSERT_GT(source->next_block().got, 0);
  const std::string second = random_text(3 * BlockSource::kBlockSize + 5, 2);
  source->attach_memory(reinterpret_cast<const uint8_t*>(second.data()), second.size());
  EXPECT_EQ(delivered(*source), second);
  // What the first input had left unread is read away, so that its writer
  // ends.
  char rest[4096];
  while (::read(fd, rest, sizeof rest) > 0) {
  }
  writer.join();
  ::close(fd);
}

// A pipe whose bytes come in bursts and trickles: the source reads ahead
// in the bursts, reads for itself where it would wait for the trickles,
// and reads ahead again after a while; the bytes come whole and in order
// through every change.
TEST(ReadAheadSource, KeepsTheBytesWhereThePipeTrickles) {
  Settings settings;
  InputRules rules;
  derive_input_rules(settings, rules);
  ByteClassTable classes;
  derive_byte_classes(rules, classes);
  const std::string text = random_text(12 * BlockSource::kBlockSize, 3);
  for (size_t workers : {size_t{1}, ReadAhead::kMaxWorkers}) {
    auto source = std::make_unique<ReadAheadSource>(classify_scalar);
    source->limit_workers(workers);
    source->set_classes(&classes);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&text, fd = ends[1]] {
      // A burst of blocks, a trickle of small pieces with pauses between
      // them, and more small pieces than the source reads for itself
      // after its first stop; twice, and the rest in a burst.
      size_t at = 0;
      const auto write_piece = [&](size_t size) {
        size = std::min(size, text.size() - at);
        const ssize_t written = ::write(fd, text.data() + at, size);
        if (written > 0) at += static_cast<size_t>(written);
      };
      for (int round = 0; round < 2; ++round) {
        for (int piece = 0; piece < 4; ++piece) write_piece(BlockSource::kBlockSize);
        for (int piece = 0; piece < 40; ++piece) {
          write_piece(100);
          std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        for (int piece = 0; piece < 300; ++piece) {
          write_piece(10);
          std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
      }
      while (at < text.size()) write_piece(text.size() - at);
      ::close(fd);
    });
    source->attach_fd(ends[0]);
    EXPECT_EQ(delivered(*source), text) << "workers " << workers;
    writer.join();
    ::close(ends[0]);
  }
}

// The reader's own source gives the same bytes from memory and from a
// pipe, at every read size.
TEST(DirectBlockSource, DeliversTheBytesInOrder) {
  for (size_t read_size : {size_t{1}, size_t{7}, size_t{4096}, BlockSource::kBlockSize}) {
    for (size_t length : {size_t{0}, size_t{1}, size_t{5000}, 2 * BlockSource::kBlockSize + 3}) {
      const std::string text = random_text(length, static_cast<uint32_t>(length));
      auto source = std::make_unique<DirectBlockSource>();
      source->set_read_size(read_size);
      source->attach_memory(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      EXPECT_EQ(delivered(*source), text) << "memory, read size " << read_size;
      std::thread writer;
      const int fd = pipe_with(text, 4096, writer);
      source->attach_fd(fd);
      EXPECT_EQ(delivered(*source), text) << "pipe, read size " << read_size;
      writer.join();
      ::close(fd);
    }
  }
}

}  // namespace
}  // namespace pairscan
