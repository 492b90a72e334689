#include "fast_lane.hpp"

#include <cstring>

#include "checker.hpp"
#include "driver.hpp"

namespace pairscan {

namespace {

struct BracketPair {
  DelimiterStack DelimiterStacks::*stack;
  char opener;
};

constexpr BracketPair kPairs[] = {
    {&DelimiterStacks::paren_stack, '('},
    {&DelimiterStacks::bracket_stack, '['},
    {&DelimiterStacks::brace_stack, '{'},
    {&DelimiterStacks::angle_stack, '<'},
};

// The counters of the byte at index i of the buffer while the lane runs:
// offset i - offset_origin, column i - column_origin.
struct LanePosition {
  int64_t offset_origin;
  int64_t column_origin;
  int64_t line;

  Position at(size_t i) const {
    const auto index = static_cast<int64_t>(i);
    return Position{index - offset_origin, index - column_origin, line, 0};
  }

  // Quiet line feeds: bit b of feeds stands for the byte at word * 64 + b.
  void count_line_feeds(uint64_t feeds, size_t word) {
    if (feeds == 0) return;
    column_origin =
        static_cast<int64_t>(word * 64 + 63 - static_cast<size_t>(__builtin_clzll(feeds)));
    do {
      ++line;
      feeds &= feeds - 1;
    } while (feeds != 0);
  }
};

// A diagnostic needs the reader's position at the character it is about.
void move_reader_to(Checker& checker, const Position& at, uint8_t c) {
  checker.reader.position = Position{at.offset, at.column, at.line, c};
}

void open_at(Checker& checker, const BracketPair& pair, const Position& at, bool nested) {
  DelimiterStacks& stacks = checker.stacks;
  if (!push_position(stacks.*pair.stack, at, pair.opener)) {
    move_reader_to(checker, at, static_cast<uint8_t>(pair.opener));
    report_overflow(checker);
  }
  if (nested && !push_position(stacks.nesting_stack, at, pair.opener)) {
    move_reader_to(checker, at, static_cast<uint8_t>(pair.opener));
    report_overflow(checker);
  }
}

void pop_at(Checker& checker, DelimiterStack& stack, const Position& at, char opener,
            uint8_t closer) {
  const Position* top = pop_position(stack);
  if (top != nullptr && top->delimiter == opener) return;
  move_reader_to(checker, at, closer);
  if (top == nullptr) {
    report_underflow(checker, opener);
  } else {
    report_mismatch(checker, *top, opener);
  }
}

void close_at(Checker& checker, const BracketPair& pair, const Position& at, bool nested,
              uint8_t closer) {
  pop_at(checker, checker.stacks.*pair.stack, at, pair.opener, closer);
  if (nested) pop_at(checker, checker.stacks.nesting_stack, at, pair.opener, closer);
}

// A line feed does nothing when the next line, after fewer than 2048
// blanks, has a character that is no line end: the blank-line detector
// would read ahead and give everything back.
bool line_after_is_not_blank(const uint8_t* data, size_t i, size_t end) {
  size_t j = i + 1;
  // Indentation is mostly spaces: eight at a time.
  constexpr uint64_t kEightSpaces = 0x2020202020202020u;
  uint64_t eight;
  while (j + 8 <= end && (std::memcpy(&eight, data + j, 8), eight == kEightSpaces)) j += 8;
  while (j < end && (data[j] == ' ' || data[j] == '\t')) ++j;
  return j < end && data[j] != '\n' && data[j] != '\r' && j - (i + 1) < 2048;
}

}  // namespace

void build_lane_table(Checker& checker) {
  auto& action = checker.lane.action;
  action.fill(LaneAction::kStop);
  const auto installed = [&checker](char c, Handler handler) {
    return checker.dispatch_table[static_cast<unsigned char>(c)] == handler;
  };
  const struct {
    char c;
    Handler handler;
    LaneAction action;
  } rows[] = {
      {'(', on_open_paren, LaneAction::kOpenParen},
      {'[', on_open_bracket, LaneAction::kOpenBracket},
      {'{', on_open_brace, LaneAction::kOpenBrace},
      {'<', on_open_angle, LaneAction::kOpenAngle},
      {')', on_close_paren, LaneAction::kCloseParen},
      {']', on_close_bracket, LaneAction::kCloseBracket},
      {'}', on_close_brace, LaneAction::kCloseBrace},
      {'>', on_close_angle, LaneAction::kCloseAngle},
  };
  for (const auto& row : rows) {
    if (installed(row.c, row.handler)) action[static_cast<unsigned char>(row.c)] = row.action;
  }
  action['\n'] = LaneAction::kLineFeed;
  action['\t'] = LaneAction::kTab;
}

void run_fast_lane(Checker& checker) {
  Reader& reader = checker.reader;
  Reader::Window window;
  if (!reader.window(window)) return;
  const uint8_t* const data = window.data;
  const size_t start = window.next;
  const size_t end = window.end;
  const auto& action = checker.lane.action;
  const bool nested = checker.settings.nested;

  const auto first = static_cast<int64_t>(start);
  LanePosition lane{first - 1 - reader.position.offset, first - 1 - reader.position.column,
                    reader.position.line};
  size_t stop = end;
  size_t word = start / 64;
  uint64_t keep = ~uint64_t{0} << (start % 64);
  for (; word * 64 < end; ++word, keep = ~uint64_t{0}) {
    uint64_t specials = window.special[word] & keep;
    while (specials != 0) {
      const auto bit = static_cast<unsigned>(__builtin_ctzll(specials));
      const size_t i = word * 64 + bit;
      const uint8_t c = data[i];
      switch (action[c]) {
        case LaneAction::kStop:
          stop = i;
          goto done;
        case LaneAction::kOpenParen:
        case LaneAction::kOpenBracket:
        case LaneAction::kOpenBrace:
        case LaneAction::kOpenAngle:
          open_at(checker,
                  kPairs[static_cast<int>(action[c]) - static_cast<int>(LaneAction::kOpenParen)],
                  lane.at(i), nested);
          break;
        case LaneAction::kCloseParen:
        case LaneAction::kCloseBracket:
        case LaneAction::kCloseBrace:
        case LaneAction::kCloseAngle:
          close_at(checker,
                   kPairs[static_cast<int>(action[c]) - static_cast<int>(LaneAction::kCloseParen)],
                   lane.at(i), nested, c);
          break;
        case LaneAction::kLineFeed:
          if (!line_after_is_not_blank(data, i, end)) {
            stop = i;
            goto done;
          }
          ++lane.line;
          lane.column_origin = static_cast<int64_t>(i);
          break;
        case LaneAction::kTab: {
          // A tab moves to the next multiple of 8; one at a multiple of 8
          // takes no width.
          const int64_t column =
              (static_cast<int64_t>(i) - 1 - lane.column_origin + 7) & ~int64_t{7};
          lane.column_origin = static_cast<int64_t>(i) - column;
          break;
        }
      }
      specials &= specials - 1;
    }
  }
done:
  if (stop > start) reader.deliver_in_place(stop, lane.at(stop - 1));
}

}  // namespace pairscan
