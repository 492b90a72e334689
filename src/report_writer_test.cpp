#include "report_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "checker.hpp"
#include "driver.hpp"
#include "output.hpp"

namespace pairscan {
namespace {

// Checks each input in turn, under its label, and returns the report.
std::string report_of(const std::vector<std::pair<std::string, std::string>>& inputs,
                      ReportWriter::Threads* threads) {
  std::string report, ignored, messages;
  OutputStream destination(&report);
  std::unique_ptr<ReportWriter> writer;
  OutputStream out(threads != nullptr ? &ignored : &report);
  if (threads != nullptr) {
    writer = std::make_unique<ReportWriter>(destination, *threads);
    out.send_through(*writer);
  }
  OutputStream err(&messages);
  auto checker = std::make_unique<Checker>(out, err);
  for (const auto& [label, input] : inputs) {
    check_buffer(*checker, label, reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
  out.flush();
  EXPECT_TRUE(ignored.empty());
  return report;
}

// Many pages of counted diagnostics, between the unmatched openers and
// unit reports written as text, over inputs with labels long and short:
// the writer's thread, or the checker formatting its records itself, must
// give the bytes that formatting at once gives.
TEST(ReportWriter, SameBytesAsFormattingAtOnce) {
  std::mt19937 random(7);
  const std::string alphabet = "(((())))]]}}}>>[{<'`\"\n\n x";
  std::vector<std::pair<std::string, std::string>> inputs;
  for (int k = 0; k < 6; ++k) {
    std::string input(size_t{200000} >> k, ' ');
    for (char& c : input) c = alphabet[random() % alphabet.size()];
    inputs.emplace_back(std::string(static_cast<size_t>(1 + 300 * (k % 4)), 'f'), input);
  }
  const std::string direct = report_of(inputs, nullptr);
  ASSERT_GT(direct.size(), 16 * ReportWriter::kPageSize);
  for (ReportWriter::Threads threads :
       {ReportWriter::Threads::kNever, ReportWriter::Threads::kAlways}) {
    EXPECT_EQ(report_of(inputs, &threads), direct);
  }
}

}  // namespace
}  // namespace pairscan
