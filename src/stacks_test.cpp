/*
 * Runs short inputs through a checker and compares the report text, so the wording and the order
 * of its lines are both fixed, along with the error count. Most tests pass a whole unit through
 * the harness; the last dispatches characters by hand, to see the stacks before any end-of-unit
 * report.
 */
#include "stacks.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "checker.hpp"
#include "driver.hpp"

namespace pairscan {
namespace {

// Member order matters: the streams take the addresses of the strings, and the checker is built
// from the streams, so each must be declared after what it uses.
struct Harness {
  Harness() : out(&report), err(&messages), checker(std::make_unique<Checker>(out, err)) {}
  std::string check(std::string_view label, std::string_view input) {
    report.clear();
    check_buffer(*checker, label, reinterpret_cast<const uint8_t*>(input.data()), input.size());
    out.flush();
    return report;
  }
  std::string report, messages;
  OutputStream out, err;
  std::unique_ptr<Checker> checker;
};

TEST(Stacks, TypicalInputReport) {
  Harness h;
  EXPECT_EQ(h.check("t", "a{(b}"),
            "t:1:5:5:delimiter mismatch: saw `(' at 1:3:3:.-2: expected `{'\n"
            "t:1:5:5:1 unclosed delimiter at end of file\n"
            "t:1:3:3:.-2:unmatched delimiter (\n");
  // The brace pops "(" off the nesting stack, a mismatch, but finds its own opener on the brace
  // stack. The end-of-unit lines add nothing to the count.
  EXPECT_EQ(h.checker->error_count, 1);
}

// Nothing is shared between checkers: two can run side by side.
TEST(Stacks, TwoCheckersAreIndependent) {
  Harness first, second;
  EXPECT_EQ(first.check("a", "(("),
            "a:1:2:2:2 unclosed delimiters at end of file\n"
            "a:1:1:1:.-1:unmatched delimiter (\n"
            "a:1:2:2:unmatched delimiter (\n");
  // One closer fails twice, on the nesting stack and on its own, hence two equal lines.
  EXPECT_EQ(second.check("b", ")"),
            "b:1:1:1:delimiter stack underflow: expected `(' on stack\n"
            "b:1:1:1:delimiter stack underflow: expected `(' on stack\n");
  EXPECT_EQ(first.checker->error_count, 0);
  EXPECT_EQ(second.checker->error_count, 2);
}

// The location text of the current character is copied whole when it is
// short and byte by byte when not; either way the line reads the same.
TEST(Stacks, ReportsAroundTheShortLocationLength) {
  for (size_t length = 50; length <= 70; ++length) {
    Harness h;
    const std::string label(length, 'f');
    // The failed pop at "]" still removes "(" from the nesting stack, so ")" underflows there
    // while its own stack pairs it.
    EXPECT_EQ(h.check(label, "(]\n)"),
              label + ":1:2:2:delimiter stack underflow: expected `[' on stack\n" + label +
                  ":1:2:2:delimiter mismatch: saw `(' at 1:1:1:.-1: expected `['\n" + label +
                  ":2:1:4:delimiter stack underflow: expected `(' on stack\n")
        << "label of " << length;
  }
}

TEST(Stacks, OverflowAtTheCapacity) {
  Harness h;
  // One opener too many: both stacks refuse it, and it is missing from the 1023 listed.
  const std::string report = h.check("t", std::string(1024, '['));
  EXPECT_EQ(report.substr(0, 108),
            "t:1:1024:1024:delimiter stack overflows limit of 1023\n"
            "t:1:1024:1024:delimiter stack overflows limit of 1023\n");
  EXPECT_NE(report.find("t:1:1024:1024:1023 unclosed delimiters at end of file\n"
                        "t:1:1:1:.-1023:unmatched delimiter [\n"),
            std::string::npos);
  EXPECT_EQ(h.checker->error_count, 2);
}

TEST(Stacks, UnwindReportsTopFirstAndKeepsOwnStacks) {
  Harness h;
  // The empty unit supplies the label "t" that the reports below carry.
  h.check("t", "");
  Checker& c = *h.checker;
  h.report.clear();
  c.reader.attach_memory(reinterpret_cast<const uint8_t*>("([<"), 3);
  c.reader.reset_position();
  for (int i = 0; i < 3; ++i) {
    const int ch = c.reader.get_char();
    c.rules.dispatch[static_cast<unsigned char>(ch)](c);
  }
  c.toggles.in_math = true;
  // Depth 1 keeps "(" alone; the reader still stands at "<", so "[" lies 1 back.
  unwind_nesting(c, 1);
  h.out.flush();
  EXPECT_EQ(h.report,
            "t:1:3:3:unmatched delimiter `<'\n"
            "t:1:2:2:.-1:unmatched delimiter `['\n");
  EXPECT_EQ(c.stacks.nesting_stack.count, 1);
  EXPECT_EQ(c.stacks.angle_stack.count, 1);
  EXPECT_FALSE(c.toggles.in_math);
}

}  // namespace
}  // namespace pairscan
