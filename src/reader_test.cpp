/*
 * Drives the character reader over inputs held in memory and compares the characters, positions
 * and pushback state it reports with worked values. A Fixture owns the input, a recorder of events
 * and a reader attached to that input; tests step that reader by hand or gather a whole run with
 * read_all. Small read sizes repeat some tests with block boundaries between neighbouring bytes.
 * The bulk skips are checked without worked values: a second reader steps through the same input
 * character by character, and both must agree after each skip. skip_blanks is called directly on a
 * padded buffer.
 */
#include "reader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace pairscan {
namespace {

// Counting the overflow warnings lets a test tell a refused push that warned from one that stayed
// silent.
struct RecordingEvents : ReaderEvents {
  void on_read_failure(int error_number) override { read_failures.push_back(error_number); }
  void on_pushback_overflow() override { ++overflow_warnings; }
  std::vector<int> read_failures;
  int overflow_warnings = 0;
};

// The reader keeps a reference to events, so events is declared before it and outlives it, and a
// Fixture must stay where it was built. The reader's arrays take over 20 kilobytes, which the
// pointer keeps off the stack.
struct Fixture {
  explicit Fixture(std::string input, size_t read_size = Reader::kBufferSize)
      : text(std::move(input)), reader(std::make_unique<Reader>(events)) {
    reader->set_read_size(read_size);
    reader->attach_memory(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    reader->reset_history();
    reader->reset_position();
  }
  std::string text;
  RecordingEvents events;
  std::unique_ptr<Reader> reader;
};

// The defaulted comparison covers all four fields, so comparing two vectors checks positions along
// with characters. c is an int, which keeps byte 255 apart from kEndOfInput.
struct Delivered {
  int c;
  int64_t offset, column, line;
  bool operator==(const Delivered&) const = default;
};

// Each entry holds the position after its character was delivered. The end of input is consumed
// but not recorded.
std::vector<Delivered> read_all(Reader& reader) {
  std::vector<Delivered> out;
  for (int c = reader.get_char(); c != kEndOfInput; c = reader.get_char()) {
    out.push_back({c, reader.position.offset, reader.position.column, reader.position.line});
  }
  return out;
}

TEST(Reader, WorkedExampleWithPeek) {
  Fixture f("ab");
  Reader& r = *f.reader;
  EXPECT_EQ(r.get_char(), 'a');
  EXPECT_EQ(r.prev_char, '\n');
  EXPECT_EQ(r.peek_char(), 'b');
  EXPECT_EQ(r.cur_char, 'a');
  EXPECT_EQ(r.prev_char, '\n');
  EXPECT_EQ(r.position.offset, 1);
  EXPECT_EQ(r.position.column, 1);
  EXPECT_EQ(r.get_char(), 'b');
  EXPECT_EQ(r.prev_char, 'a');
  EXPECT_EQ(r.position.offset, 2);
  EXPECT_EQ(r.position.column, 2);
  // The end of input moves cur_char and prev_char like a character, but get_char skips
  // advance_position for it, so the offset stays at 2.
  EXPECT_EQ(r.get_char(), kEndOfInput);
  EXPECT_EQ(r.prev_char, 'b');
  EXPECT_EQ(r.position.offset, 2);
  // End of input is sticky.
  EXPECT_EQ(r.get_char(), kEndOfInput);
  EXPECT_EQ(r.peek_char(), kEndOfInput);
}

TEST(Reader, LineEndsFoldIntoOneLineFeed) {
  // Offsets count delivered characters, not bytes: in the four bytes of "x\r\ny" the y still has
  // offset 3. A line feed itself already stands at column 0 of the new line.
  const std::vector<Delivered> expected = {{'x', 1, 1, 1}, {'\n', 2, 0, 2}, {'y', 3, 1, 2}};
  for (const char* input : {"x\r\ny", "x\ry", "x\ny"}) {
    // A read size of 1 puts the carriage return and its line feed in different blocks, so the fold
    // has to hold across a refill.
    for (size_t read_size : {size_t{1}, size_t{2}, Reader::kBufferSize}) {
      Fixture f(input, read_size);
      EXPECT_EQ(read_all(*f.reader), expected) << input << " read " << read_size;
    }
  }
}

TEST(Reader, CarriageReturnsAtTheEndAndInPairs) {
  for (size_t read_size : {size_t{1}, Reader::kBufferSize}) {
    Fixture at_end("x\r", read_size);
    EXPECT_EQ(read_all(*at_end.reader), (std::vector<Delivered>{{'x', 1, 1, 1}, {'\n', 2, 0, 2}}));
    // The first carriage return is a line end by itself and the second joins the line feed, which
    // makes two line ends out of three bytes.
    Fixture two("\r\r\n", read_size);
    EXPECT_EQ(read_all(*two.reader), (std::vector<Delivered>{{'\n', 1, 0, 2}, {'\n', 2, 0, 3}}));
  }
}

TEST(Reader, TabsMoveToTheNextMultipleOfEight) {
  struct Case {
    std::string before;
    int64_t column_after_tab;
  };
  // A tab at a column that is already a multiple of 8 stays there: 0 gives 0 and 8 gives 8, while
  // 3 gives 8 and 9 gives 16.
  for (const Case& c : {Case{"", 0}, Case{"abc", 8}, Case{"abcdefgh", 8}, Case{"abcdefghi", 16}}) {
    Fixture f(c.before + "\tz");
    const auto got = read_all(*f.reader);
    ASSERT_EQ(got.size(), c.before.size() + 2);
    EXPECT_EQ(got[c.before.size()].column, c.column_after_tab) << c.before;
    EXPECT_EQ(got.back().column, c.column_after_tab + 1) << c.before;
    EXPECT_EQ(got.back().offset, static_cast<int64_t>(c.before.size()) + 2);
  }
}

// A character read again after a pushback gets the position of its first
// reading, tabs included.
TEST(Reader, PushbackRestoresExactPositions) {
  Fixture f("\n\t \tx");
  Reader& r = *f.reader;
  ASSERT_EQ(r.get_char(), '\n');
  std::vector<int> read;
  std::vector<int64_t> first_columns;
  for (int i = 0; i < 4; ++i) {
    read.push_back(r.get_char());
    first_columns.push_back(r.position.column);
  }
  // The second tab goes from column 1 to 8. Columns 1 to 8 all lead there, so the way back cannot
  // be computed and must come from the recorded column.
  EXPECT_EQ(first_columns, (std::vector<int64_t>{0, 1, 8, 9}));
  // Characters go back newest first, and each push must show the column of the character before
  // it: 8, 1, 0, then the line feed's 0.
  for (int i = 3; i >= 0; --i) {
    r.unget_char(read[static_cast<size_t>(i)]);
    EXPECT_EQ(r.position.column, i == 0 ? 0 : first_columns[static_cast<size_t>(i) - 1]);
  }
  EXPECT_EQ(r.cur_char, '\n');
  EXPECT_EQ(r.position.line, 2);
  EXPECT_EQ(r.position.offset, 1);
  std::vector<int64_t> second_columns;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.get_char(), read[static_cast<size_t>(i)]);
    second_columns.push_back(r.position.column);
  }
  EXPECT_EQ(second_columns, first_columns);
}

// What was delivered before the last character, read again after a
// pushback as at its first reading.
TEST(Reader, DeliveredBeforeLastAfterAPushback) {
  Fixture f("{(*@}x");
  Reader& r = *f.reader;
  for (int i = 0; i < 5; ++i) r.get_char();
  // Counts back from 4 to 1 so that the string comes out in reading order, without the last
  // character itself.
  const auto before_last = [&r] {
    std::string before;
    for (size_t back = 4; back >= 1; --back)
      before += static_cast<char>(r.delivered_before_last(back));
    return before;
  };
  EXPECT_EQ(before_last(), "{(*@");
  for (const char c : std::string("}@*(")) r.unget_char(c);
  EXPECT_EQ(r.cur_char, '{');
  for (int i = 0; i < 4; ++i) r.get_char();
  EXPECT_EQ(r.cur_char, '}');
  // Holds only if unget_char also moves the history back. Were the second reading appended after
  // the first, the four characters before the last would be "}(*@".
  EXPECT_EQ(before_last(), "{(*@");
}

TEST(Reader, PushingBackALineFeedRestoresTheLineBefore) {
  Fixture f("ab\ncd");
  Reader& r = *f.reader;
  r.get_char();
  r.get_char();
  ASSERT_EQ(r.get_char(), '\n');
  // Column 2 comes back from the column recorded at the line feed, and prev_char from the history.
  r.unget_char('\n');
  EXPECT_EQ(r.position.line, 1);
  EXPECT_EQ(r.position.column, 2);
  EXPECT_EQ(r.position.offset, 2);
  EXPECT_EQ(r.cur_char, 'b');
  EXPECT_EQ(r.prev_char, 'a');
}

TEST(Reader, PeekAtEndOfInputIsNotUndone) {
  Fixture f("q");
  Reader& r = *f.reader;
  r.get_char();
  // unget_char refuses the end of input, so this peek leaves cur_char and prev_char moved on,
  // unlike a peek at a character.
  EXPECT_EQ(r.peek_char(), kEndOfInput);
  EXPECT_EQ(r.cur_char, kEndOfInput);
  EXPECT_EQ(r.prev_char, 'q');
  EXPECT_EQ(r.pushback_count(), 0);
}

TEST(Reader, PushbackOverflowWarnsOnceUntilAPushIsAccepted) {
  Fixture f(std::string(3000, ' '));
  Reader& r = *f.reader;
  // Two characters more than the pushback stack holds are read, so after 2048 pushes there are
  // still delivered characters left to give back, and the next push fails for lack of room alone.
  for (int i = 0; i < 2050; ++i) r.get_char();
  for (int i = 0; i < 2048; ++i) r.unget_char(' ');
  EXPECT_EQ(f.events.overflow_warnings, 0);
  EXPECT_EQ(r.pushback_count(), 2048);
  const Position before = r.position;
  // The first refused push warns and the second is silent; neither moves the position.
  r.unget_char(' ');
  r.unget_char(' ');
  EXPECT_EQ(f.events.overflow_warnings, 1);
  EXPECT_EQ(r.position.offset, before.offset);
  // Taking one character leaves room for exactly one push, so the push after that is refused again
  // and brings the second warning.
  r.get_char();
  r.unget_char(' ');  // accepted: re-arms the warning
  r.unget_char(' ');
  EXPECT_EQ(f.events.overflow_warnings, 2);
}

TEST(Reader, RejectsPushingBackEndOfInput) {
  Fixture f("");
  Reader& r = *f.reader;
  EXPECT_EQ(r.get_char(), kEndOfInput);
  EXPECT_EQ(r.unget_char(kEndOfInput), kEndOfInput);
  EXPECT_EQ(r.pushback_count(), 0);
  EXPECT_EQ(r.position.offset, 0);
  EXPECT_EQ(r.position.line, 1);
}

TEST(Reader, ByteValuesAreNeverEndOfInput) {
  // The length is given because the zero byte would otherwise end the string after one character.
  Fixture f(std::string("\xff\x00\x80", 3));
  const auto got = read_all(*f.reader);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].c, 255);
  EXPECT_EQ(got[1].c, 0);
  EXPECT_EQ(got[2].c, 128);
}

TEST(Reader, LookaheadInBufferBehavesLikePushback) {
  // With in_buffer the peek reads the buffered byte where it lies; without it the byte goes
  // through the pushback stack. pushback_count would then be 0 or 1, so it is not compared.
  for (bool in_buffer : {false, true}) {
    Fixture f("x'y");
    Reader& r = *f.reader;
    r.set_in_place(in_buffer);
    r.get_char();
    r.get_char();
    EXPECT_EQ(r.peek_char(), 'y');
    EXPECT_EQ(r.cur_char, '\'');
    EXPECT_EQ(r.prev_char, 'x');
    EXPECT_EQ(r.position.offset, 2);
    EXPECT_EQ(r.get_char(), 'y');
    EXPECT_EQ(r.position.offset, 3);
    EXPECT_EQ(r.prev_char, '\'');
  }
}

// Blanks are skipped eight at a time; whatever lies past the end, blank or
// not, does not count.
TEST(Reader, SkipBlanksStopsAtTheFirstOtherByteOrTheEnd) {
  const struct {
    std::string text;
    size_t from, end, expected;
  } cases[] = {
      {"x", 0, 1, 0},
      {"  \t x", 0, 5, 4},
      {"        x", 0, 9, 8},
      {"       \tx", 0, 9, 8},
      {"                    \n", 3, 21, 20},
      {"   x", 0, 2, 2},
      {"      ", 1, 6, 6},
      {"ab   ", 2, 2, 2},
      {"\n\r\f ", 0, 4, 0},
      {"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\ty", 0, 18, 17},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer(c.text.begin(), c.text.end());
    // skip_blanks loads eight bytes at a time and may read past end. Blank padding also means that
    // a search which ignored end would run on and return too large an index.
    buffer.resize(c.text.size() + 8, ' ');
    EXPECT_EQ(skip_blanks(buffer.data(), c.from, c.end), c.expected) << c.text;
  }
}

// A skip delivers what get_char would: the same characters before the
// stop, the same position after them (line feeds, carriage returns and
// tabs included, with tabs taking one column or moving to the next
// multiple of 8), the same two last characters and the same count of
// tabs that begin the line. Both forms of the stops skip alike.
void expect_skip_as_get_char(const std::string& input) {
  Reader::ByteFlags flags{};
  // These flags and kBytes must name the same two stops, since the stepped reader goes by the
  // flags whichever form the other reader is given.
  flags['"'] = flags['\\'] = true;
  static constexpr Reader::StopBytes kBytes("\"\\");
  for (bool tabs_take_one : {false, true}) {
    for (size_t read_size : {size_t{1}, size_t{3}, size_t{17}, Reader::kBufferSize}) {
      for (bool in_place : {false, true}) {
        for (bool by_bytes : {false, true}) {
          Fixture stepped(input, read_size), skipped(input, read_size);
          for (Fixture* f : {&stepped, &skipped}) {
            f->reader->set_column_rule(tabs_take_one);
            f->reader->set_in_place(in_place);
            // Both readers take the first character the plain way, so with a read size of 1 the
            // first skip starts with its block used up.
            f->reader->get_char();
          }
          Reader& s = *stepped.reader;
          Reader& k = *skipped.reader;
          for (;;) {
            int c = s.peek_char();
            // The end of input needs its own test: as an unsigned char it is 255, which is no
            // stop, and the loop would never finish.
            while (c != kEndOfInput && !flags[static_cast<unsigned char>(c)]) {
              s.get_char();
              c = s.peek_char();
            }
            const auto where = [&](const Reader& r) {
              return std::vector<int64_t>{r.position.offset, r.position.column,
                                          r.position.line,   r.cur_char,
                                          r.prev_char,       r.leading_tab_columns()};
            };
            // A failed assertion returns from this helper alone, so the caller still tries its
            // remaining inputs.
            ASSERT_EQ(by_bytes ? k.skip_until(kBytes) : k.skip_until(flags), c) << input;
            ASSERT_EQ(where(k), where(s))
                << "[" << input << "] read size " << read_size << " tabs " << tabs_take_one
                << " in place " << in_place << " by bytes " << by_bytes;
            if (c == kEndOfInput) break;
            // Both readers step over the stop, so the next skip starts right behind it, and two
            // stops in a row give a skip of length zero.
            s.get_char();
            k.get_char();
          }
        }
      }
    }
  }
}

TEST(Reader, SkipUntilDeliversAsGetCharDoes) {
  const std::string inputs[] = {
      "abc\"d",
      "\"",
      "a\tb\t\tc\\",
      "one\ntwo\n\tthree\"",
      "\t\t x\n\t\ty\tz\"",
      "x\r\ny\rz\t\"",
      "\n\n\n",
      std::string(200, 'w') + "\n\t\t" + std::string(100, 'v') + "\t\\",
      // Stops, line feeds and tabs on both sides of every place in a
      // chunk of sixteen bytes.
      std::string(15, 'a') + "\"" + std::string(16, 'b') + "\\\n" + std::string(14, '\t') +
          "\n\n\"" + std::string(31, 'c') + "\n\t",
  };
  for (const std::string& input : inputs) expect_skip_as_get_char(input);
  // The fixed seed and the plain remainders below give the same inputs on every run and platform,
  // so a failure can be repeated.
  std::mt19937 random(2048);
  // Two of the 16 characters are stops, so skips average a few characters; line feeds and tabs
  // appear twice to be drawn more often.
  const std::string alphabet = "abcdefgh\n\n\t\t\r\"\\ ";
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 0 to 119, so empty input is possible, as are inputs spanning several chunks
    // of sixteen bytes.
    std::string input(random() % 120, ' ');
    for (char& c : input) c = alphabet[random() % alphabet.size()];
    expect_skip_as_get_char(input);
  }
}

}  // namespace
}  // namespace pairscan
