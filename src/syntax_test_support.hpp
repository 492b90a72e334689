// For the tests of the languages' syntax: an input checked one character
// at a time or through the fast path, with its report and error count, so
// that the two readings can be compared.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "checker.hpp"
#include "driver.hpp"
#include "fast/lane.hpp"

namespace pairscan {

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

}  // namespace pairscan
