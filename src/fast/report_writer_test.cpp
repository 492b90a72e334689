#include "fast/report_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "checker.hpp"
#include "driver.hpp"
#include "fast/lane.hpp"
#include "options.hpp"
#include "output.hpp"

namespace pairscan {
namespace {

// Checks each input in turn, under its label, and returns the report.
std::string report_of(const std::vector<std::pair<std::string, std::string>>& inputs,
                      ReportWriter::Threads* threads, void (*preset)(Settings&)) {
  std::string report, ignored, messages;
  OutputStream destination(&report);
  std::unique_ptr<ReportWriter> writer;
  OutputStream out(threads != nullptr ? &ignored : &report);
  if (threads != nullptr) {
    writer = std::make_unique<ReportWriter>(destination, *threads);
    out.send_through(*writer);
  }
  OutputStream err(&messages);
  const auto wing = std::make_unique<FastWing>();
  auto checker = std::make_unique<Checker>(out, err, wing->hooks());
  if (preset != nullptr) preset(checker->settings);
  for (const auto& [label, input] : inputs) {
    check_buffer(*checker, label, reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
  out.flush();
  EXPECT_TRUE(ignored.empty());
  return report;
}

// Where two long reports first part: the line there in each, in place of
// a comparison of megabytes.
std::string first_difference(const std::string& got, const std::string& wanted) {
  const auto [at, ignored] = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end());
  const size_t from = got.rfind('\n', static_cast<size_t>(at - got.begin())) + 1;
  const auto line_at = [from](const std::string& report) {
    return report.substr(std::min(from, report.size()), report.find('\n', from) - from);
  };
  return "byte " + std::to_string(at - got.begin()) + ": got \"" + line_at(got) + "\", wanted \"" +
         line_at(wanted) + "\"";
}

// Many pages of counted diagnostics, between the unmatched openers and
// unit reports written as text, over inputs with labels long and short:
// the writer's thread, or the checker formatting its records itself, must
// give the bytes that formatting at once gives. In TeX, the lines about
// empty lines and page breaks in math mode go as records too.
TEST(ReportWriter, SameBytesAsFormattingAtOnce) {
  const struct {
    const char* name;
    std::string alphabet;
    void (*preset)(Settings&);
  } cases[] = {
      {"defaults", "(((())))]]}}}>>[{<'`\"\n\n x", nullptr},
      {"TeX", "$$$(({{}}]\n\n\n\f  x", apply_tex_preset},
  };
  for (const auto& [name, alphabet, preset] : cases) {
    std::mt19937 random(7);
    std::vector<std::pair<std::string, std::string>> inputs;
    for (int k = 0; k < 6; ++k) {
      std::string input(size_t{200000} >> k, ' ');
      for (char& c : input) c = alphabet[random() % alphabet.size()];
      inputs.emplace_back(std::string(static_cast<size_t>(1 + 300 * (k % 4)), 'f'), input);
    }
    const std::string direct = report_of(inputs, nullptr, preset);
    ASSERT_GT(direct.size(), 16 * ReportWriter::kPageSize) << name;
    for (ReportWriter::Threads threads :
         {ReportWriter::Threads::kNever, ReportWriter::Threads::kAlways}) {
      const std::string got = report_of(inputs, &threads, preset);
      EXPECT_TRUE(got == direct) << name << ": " << first_difference(got, direct);
    }
  }
}

// What a stream takes back after its mark is gone, through the writer's
// records too, while the page they are on was not handed over; once it
// was, nothing is taken back.
TEST(ReportWriter, TakesBackWhatFollowsAMark) {
  for (const ReportWriter::Threads threads :
       {ReportWriter::Threads::kNever, ReportWriter::Threads::kAlways}) {
    std::string report;
    OutputStream destination(&report);
    ReportWriter writer(destination, threads);
    std::string ignored;
    OutputStream out(&ignored);
    out.send_through(writer);
    const Position at{5, 2, 3, '('};
    out.write("kept\n");
    out.record_sink()->add(CountedKind::kUnderflow, '(', at, {}, 1, "a");
    const OutputStream::Mark mark = out.mark();
    out.write("dropped\n");
    out.record_sink()->add(CountedKind::kUnderflow, '[', at, {}, 2, "b");
    out.write("dropped too\n");
    EXPECT_TRUE(out.take_back_to(mark));
    out.record_sink()->add(CountedKind::kUnderflow, '{', at, {}, 1, "a");
    const OutputStream::Mark before_pages = out.mark();
    // As much as the stream holds goes to the writer at once, and fills a
    // page at least.
    const std::string filler(std::max(ReportWriter::kPageSize, OutputStream::kBufferSize), 'x');
    out.write(filler);
    out.write("\n");
    EXPECT_FALSE(out.take_back_to(before_pages));
    out.flush();
    EXPECT_EQ(report,
              "kept\na:3:2:5:delimiter stack underflow: expected `(' on stack\n"
              "a:3:2:5:delimiter stack underflow: expected `{' on stack\n" +
                  filler + "\n");
    EXPECT_TRUE(ignored.empty());
  }
}

}  // namespace
}  // namespace pairscan
