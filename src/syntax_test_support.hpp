// For the tests of the languages' syntax: an input checked one character
// at a time or through the fast path, with its report and error count, so
// that the two readings can be compared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "checker.hpp"
#include "driver.hpp"
#include "fast/lane.hpp"
#include "handlers.hpp"
#include "options.hpp"

namespace pairscan {

// TeX read with its syntax, every problem counted.
inline void tex_syntax_strict(Settings& s) {
  apply_tex_preset(s);
  s.syntax = true;
  s.strict = true;
}

// A look-ahead over the bytes given (k from 1): past them, the input goes
// on unseen, or ends.
struct TextLookahead {
  std::string_view text;
  bool ends;
  int operator()(int k) const {
    const auto at = static_cast<size_t>(k) - 1;
    if (at < text.size()) return static_cast<unsigned char>(text[at]);
    return ends ? kEndOfInput : kNotKnownHere;
  }
};

struct Outcome {
  std::string report;
  int64_t error_count;
  bool operator==(const Outcome&) const = default;
};

// Checks input with the settings configure makes, through the fast path
// where fast, with the source giving at most read_size bytes at once.
inline Outcome check(const std::string& input, const std::function<void(Settings&)>& configure,
                     bool fast, size_t read_size) {
  std::string report, messages;
  OutputStream out(&report), err(&messages);
  const auto wing = std::make_unique<FastWing>(best_kernel());
  auto checker = std::make_unique<Checker>(out, err, fast ? wing->hooks() : Hooks{});
  configure(checker->settings);
  checker->reader.set_read_size(read_size);
  check_buffer(*checker, "t", reinterpret_cast<const uint8_t*>(input.data()), input.size());
  out.flush();
  return {report, checker->error_count};
}

// Random inputs of up to 120 of the pieces, checked under each of the
// settings: the fast path, at every read size, reports what the plain
// reading does.
template <typename Pieces, typename SettingsList>
void expect_pieces_read_alike(const Pieces& pieces, const SettingsList& settings, uint32_t seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < 400; ++round) {
    std::string input;
    const int count = 1 + static_cast<int>(random() % 120);
    for (int k = 0; k < count; ++k) input += pieces[random() % std::size(pieces)];
    for (const auto& configure : settings) {
      const Outcome plain = check(input, configure, false, 4096);
      for (size_t read_size : {size_t{1}, size_t{7}, size_t{64}, size_t{4096}}) {
        EXPECT_EQ(check(input, configure, true, read_size), plain)
            << "round " << round << " read size " << read_size << "\n"
            << input;
      }
    }
  }
}

}  // namespace pairscan
