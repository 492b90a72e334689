/*
 * Checks the JSON writer by exact comparison of its output. Strings and whole report objects are
 * written to an OutputStream that captures into a std::string, and the text is compared byte for
 * byte. The kind codes and their effect on the error count are checked from a table, with strict
 * off and on.
 */
#include "json_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "output.hpp"

namespace pairscan {
namespace {

// The inner block destroys the stream before captured is read, so the result doesn't depend on
// when the stream hands its text over.
std::string json_string(std::string_view text) {
  std::string captured;
  {
    OutputStream out(&captured);
    write_json_string(out, text);
  }
  return captured;
}

// In the invalid rows each bad byte gives an escape of its own. In "\xe9t\xc3", 0xe9 fails because
// "t" can't continue it, "t" is then written as it is, and 0xc3 fails because the text ends. The
// row with the NUL gives its length, since a plain literal would end at the NUL.
TEST(JsonString, EscapesWhatJsonRequiresAndKeepsValidUtf8) {
  const struct {
    std::string_view text;
    std::string_view json;
  } cases[] = {
      {"", R"("")"},
      {"paper.tex", R"("paper.tex")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string_view("\0\x01\x1f\x7f", 4), R"("\u0000\u0001\u001f\u007f")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Bytes that begin or continue no valid sequence.
      {"\xe9t\xc3", R"("\u00e9t\u00c3")"},
      {"\x80\xbf\xff\xfe", R"("\u0080\u00bf\u00ff\u00fe")"},
      // Overlong forms, a surrogate and a value above U+10FFFF.
      {"\xc0\xaf\xc1\xbf", R"("\u00c0\u00af\u00c1\u00bf")"},
      {"\xe0\x80\xaf", R"("\u00e0\u0080\u00af")"},
      {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},
      {"\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
      {"\xf0\x80\x80\x80", R"("\u00f0\u0080\u0080\u0080")"},
      // The last valid values of each length, and a sequence cut short.
      {"\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf", "\"\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf\""},
      {"\xe2\x82", R"("\u00e2\u0082")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_string(c.text), c.json) << "text [" << c.text << "]";
  }
}

TEST(JsonReport, FieldsInOrderAndMessageAfterTheLocation) {
  std::string captured;
  {
    OutputStream out(&captured);
    // The fields are offset, column, line and delimiter, in that order, while the JSON puts the
    // line first.
    const Position at{5, 5, 1, 0};
    const Position top{3, 3, 1, '('};
    // JsonLocation holds a reference to its Position, so top must outlive opener.
    const JsonLocation opener{top, 2};
    // The 7 is the length of "t:1:5:5", without the colon that follows it.
    write_json_report(out, "t", ReportKind::kMismatch, true,
                      "t:1:5:5:delimiter mismatch: saw `(' at 1:3:3:.-2: expected `{'\n", 7,
                      {at, 0}, &opener);
    const Position entry{3, 3, 1, '('};
    // Here the location text includes the distance: "t:1:3:3:.-2" is 11 bytes long.
    write_json_report(out, "t", ReportKind::kUnmatched, false,
                      "t:1:3:3:.-2:unmatched delimiter (\n", 11, {entry, 2}, nullptr);
    // The same line again with only counted changed: the flag in the object comes from the
    // argument and isn't worked out from the kind.
    write_json_report(out, "t", ReportKind::kUnmatched, true, "t:1:3:3:.-2:unmatched delimiter (\n",
                      11, {entry, 2}, nullptr);
  }
  // Comparing the whole capture also fixes the field order, the line feed after each object, and
  // the absence of "opener" where nullptr was passed.
  EXPECT_EQ(captured,
            R"({"file":"t","line":1,"column":5,"offset":5,"distance":0,"kind":"mismatch",)"
            R"("counted":true,"message":"delimiter mismatch: saw `(' at 1:3:3:.-2: expected `{'",)"
            R"("opener":{"line":1,"column":3,"offset":3,"distance":2}})"
            "\n"
            R"({"file":"t","line":1,"column":3,"offset":3,"distance":2,"kind":"unmatched",)"
            R"("counted":false,"message":"unmatched delimiter ("})"
            "\n"
            R"({"file":"t","line":1,"column":3,"offset":3,"distance":2,"kind":"unmatched",)"
            R"("counted":true,"message":"unmatched delimiter ("})"
            "\n");
}

TEST(JsonReport, KindCodesAreDistinctAndCountedAsTheStatusIs) {
  // Under strict only the listing of an opener left open changes: the
  // summary counts the listed openers again, the notes name no delimiter
  // fault.
  const struct {
    ReportKind kind;
    std::string_view code;
    bool counted;
    bool counted_when_strict;
  } rows[] = {
      {ReportKind::kOverflow, "overflow", true, true},
      {ReportKind::kUnderflow, "underflow", true, true},
      {ReportKind::kMismatch, "mismatch", true, true},
      {ReportKind::kLeftOpen, "left-open", true, true},
      {ReportKind::kUnclosed, "unclosed", false, false},
      {ReportKind::kUnmatched, "unmatched", false, true},
      {ReportKind::kMathEmptyLine, "math-empty-line", false, false},
      {ReportKind::kMathPageBreak, "math-page-break", false, false},
      {ReportKind::kPushbackOverflow, "pushback-overflow", false, false},
      {ReportKind::kUnclosedRegion, "unclosed-region", false, true},
      {ReportKind::kIndentation, "indentation", false, false},
  };
  // Each row is tried with both values of strict, and the code in the failure text tells which row
  // broke.
  for (const auto& row : rows) {
    EXPECT_EQ(kind_code(row.kind), row.code);
    EXPECT_EQ(counts_toward_status(row.kind, false), row.counted) << row.code;
    EXPECT_EQ(counts_toward_status(row.kind, true), row.counted_when_strict) << row.code;
  }
}

}  // namespace
}  // namespace pairscan
