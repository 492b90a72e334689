#include "fast_lane.hpp"

#include <algorithm>
#include <cstring>

#include "char_class.hpp"
#include "checker.hpp"
#include "driver.hpp"
#include "handlers.hpp"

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

  // Pushes the byte at index i onto the top of stack, which has room.
  [[gnu::always_inline]] void push(DelimiterStack& stack, size_t i, int16_t delimiter) const {
    const auto index = static_cast<int64_t>(i);
    Position& entry = stack.entries[stack.count++];
    entry.offset = index - offset_origin;
    entry.column = index - column_origin;
    entry.line = line;
    entry.delimiter = delimiter;
  }
};

// The whole work of a bracket, for the pushes and pops that may fail: a
// full stack or a failed pop takes the ordinary way, which writes the
// report.
void open_at(Checker& checker, const BracketPair& pair, const Position& at, bool nested) {
  DelimiterStack& own = checker.stacks.*pair.stack;
  if (!push_position(own, at, pair.opener)) push_delimiter_at(checker, own, at, pair.opener);
  DelimiterStack& nesting = checker.stacks.nesting_stack;
  if (nested && !push_position(nesting, at, pair.opener)) {
    push_delimiter_at(checker, nesting, at, pair.opener);
  }
}

void close_at(Checker& checker, const BracketPair& pair, const Position& at, bool nested) {
  const Position* top = pop_position(checker.stacks.*pair.stack);
  if (top == nullptr || top->delimiter != pair.opener) {
    report_failed_pop(checker, at, top, pair.opener);
  }
  if (!nested) return;
  top = pop_position(checker.stacks.nesting_stack);
  if (top == nullptr || top->delimiter != pair.opener) {
    report_failed_pop(checker, at, top, pair.opener);
  }
}

// Whether the stack holds an entry and its top one is opener.
bool opener_on_top(const DelimiterStack& stack, int opener) {
  return stack.count != 0 && stack.entries[stack.count - 1].delimiter == opener;
}

// Whether a formula is open: the end of a BibTeX entry or string lists it.
bool math_open(const DelimiterStacks& stacks) {
  return stacks.inline_math_stack.count != 0 || stacks.display_math_stack.count != 0;
}

// The apostrophe's word tests (a contraction, a possessive after a brace
// group, an abbreviated year, a lone s or t) on the bytes after it, in the
// order of the apostrophe handler: 1 when it belongs to a word, 0 when not,
// -1 when a byte it would look at is not plainly in the buffer.
int belongs_to_word(const uint8_t* data, size_t i, size_t end, int before) {
  constexpr int kUnknown = -2;
  const auto byte_at = [data, end](size_t k) {
    return k < end && data[k] != '\r' ? int{data[k]} : kUnknown;
  };
  if (!is_letter(before) && before != '}' && !is_white(before)) return 0;
  const int next = byte_at(i + 1);
  if (next == kUnknown) return -1;
  if (is_letter(before)) return is_letter(next) ? 1 : 0;
  if (before == '}') return next == 's' ? 1 : 0;
  if (is_digit(next)) return 1;
  if (next != 's' && next != 't') return 0;
  const int after = byte_at(i + 2);
  if (after == kUnknown) return -1;
  return is_white(after) ? 1 : 0;
}

// Where the lane stands with the double quotes that settled leaves out:
// those before counted_to, counted_before of the buffer's, are on their
// stack. From anchor on, the columns count from anchor_origin up to the
// next line feed or tab (unless tabs take one column).
struct QuoteTally {
  size_t counted_to;
  uint32_t counted_before;
  size_t anchor;
  int64_t anchor_origin;
  bool tabs_take_one;
};

// The number of bits of bits[] from index from up to to.
int64_t count_between(const uint64_t* bits, size_t from, size_t to) {
  int64_t count = 0;
  for (size_t w = from / 64; w * 64 < to; ++w) {
    uint64_t found = bits[w];
    if (w == from / 64) found &= ~uint64_t{0} << (from % 64);
    if (to - w * 64 < 64) found &= (uint64_t{1} << (to - w * 64)) - 1;
    count += __builtin_popcountll(found);
  }
  return count;
}

// The index of the last bit of bits[] from index from up to to, which
// holds one.
size_t last_between(const uint64_t* bits, size_t from, size_t to) {
  for (size_t w = (to - 1) / 64 + 1; w-- > from / 64;) {
    uint64_t found = bits[w];
    if (w == from / 64) found &= ~uint64_t{0} << (from % 64);
    if (to - w * 64 < 64) found &= (uint64_t{1} << (to - w * 64)) - 1;
    if (found != 0) return w * 64 + static_cast<size_t>(63 - __builtin_clzll(found));
  }
  return from;
}

// The position of the double quote at index k, before up_to, where line is
// the line of up_to.
Position quote_position(const QuoteTally& tally, const Reader::Window& window, size_t k,
                        size_t up_to, int64_t line, int64_t offset_origin) {
  line -= count_between(window.line_feeds, k + 1, up_to);
  // The columns count from the last line feed before k, or from anchor, and
  // every tab between moves them on.
  size_t from = tally.anchor;
  int64_t origin = tally.anchor_origin;
  for (size_t w = k / 64 + 1; w-- > tally.anchor / 64;) {
    uint64_t before = window.line_feeds[w];
    if (w == k / 64) before &= (uint64_t{1} << (k % 64)) - 1;
    if (w == tally.anchor / 64) before &= ~uint64_t{0} << (tally.anchor % 64);
    if (before != 0) {
      const size_t feed = w * 64 + static_cast<size_t>(63 - __builtin_clzll(before));
      from = feed + 1;
      origin = static_cast<int64_t>(feed);
      break;
    }
  }
  const uint8_t* const data = window.data;
  for (const uint8_t* tab = data + from;
       !tally.tabs_take_one && (tab = static_cast<const uint8_t*>(std::memchr(
                                    tab, '\t', static_cast<size_t>(data + k - tab)))) != nullptr;
       ++tab) {
    const auto j = static_cast<int64_t>(tab - data);
    origin = j - ((j - 1 - origin + 7) & ~int64_t{7});
  }
  const auto index = static_cast<int64_t>(k);
  return Position{index - offset_origin, index - origin, line, '"'};
}

// Puts the double quotes left out before up_to, of which the buffer holds
// counted_before before it, on their stack; line is the line of up_to.
// Each pushes at an even count and pops at an odd one, so when the count
// ends odd the last of them is on top.
[[gnu::noinline]] void settle_quotes(QuoteTally& tally, const Reader::Window& window,
                                     DelimiterStack& stack, size_t up_to, uint32_t counted_before,
                                     int64_t line, int64_t offset_origin) {
  const size_t from = tally.counted_to;
  const uint32_t counted = counted_before - tally.counted_before;
  tally.counted_to = up_to;
  tally.counted_before = counted_before;
  const bool open_before = stack.count % 2 == 1;
  if (open_before == (counted % 2 == 1)) {
    if (open_before) --stack.count;
    return;
  }
  if (!open_before) ++stack.count;
  stack.entries[stack.count - 1] = quote_position(
      tally, window, last_between(window.quotes, from, up_to), up_to, line, offset_origin);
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
  if (installed('\'', on_apostrophe)) action['\''] = LaneAction::kApostrophe;
  if (installed('`', on_backquote)) action['`'] = LaneAction::kBackquote;
  if (installed('"', on_double_quote)) action['"'] = LaneAction::kDoubleQuote;
  action['\n'] = LaneAction::kLineFeed;
  action['\t'] = LaneAction::kTab;
  if (!checker.settings.ignore_backslash) action['\\'] = LaneAction::kBackslash;
  // Where tabs take a column, whether an at sign stands after nothing but
  // tabs is known to the reader alone.
  if (installed('@', on_at) && checker.settings.mode == Mode::kBibTeX &&
      !checker.byte_classes.at_sign_escapes && !checker.byte_classes.tabs_take_one) {
    action['@'] = LaneAction::kAtSign;
  }
  // The brackets that the lane takes make the pairs it may pass over; what
  // it does not take comes between them.
  auto& pairing = checker.byte_classes.pairing;
  pairing.fill(kBreaks);
  for (int c = 0; c < 256; ++c) {
    const auto what = static_cast<int>(action[static_cast<size_t>(c)]);
    const int kind = what - static_cast<int>(LaneAction::kOpenParen);
    if (kind >= 0 && kind < 4) {
      pairing[static_cast<size_t>(c)] = static_cast<uint8_t>(kOpener + kind);
    }
    if (kind >= 4 && kind < 8) {
      pairing[static_cast<size_t>(c)] = static_cast<uint8_t>(kCloser + kind - 4);
    }
  }
  pairing['\t'] = kNeutral;
  // Outside BibTeX a double quote works on its own stack alone, which the
  // lane brings up to date where it needs to.
  if (action['"'] == LaneAction::kDoubleQuote && checker.settings.mode != Mode::kBibTeX) {
    pairing['"'] = kCountedQuote;
  }
  // Lisp's quote operator does nothing.
  if (action['\''] == LaneAction::kApostrophe && checker.settings.mode == Mode::kLisp) {
    pairing['\''] = kQuoteOperator;
  }
  if (action['\\'] == LaneAction::kBackslash) pairing['\\'] = kEscape;
  if (checker.byte_classes.at_sign_escapes) pairing['@'] = kEscape;
#if defined(__x86_64__)
  checker.lane.popcnt = __builtin_cpu_supports("popcnt");
#endif
}

namespace {

// Inline, so that each caller compiles it for its own instruction set.
[[gnu::always_inline]] inline void run_lane(Checker& checker) {
  Reader& reader = checker.reader;
  Reader::Window window;
  if (!reader.window(window)) return;
  const uint8_t* const data = window.data;
  const size_t start = window.next;
  const size_t end = window.end;
  const auto& action = checker.lane.action;
  const bool nested = checker.settings.nested;
  DelimiterStacks& stacks = checker.stacks;
  DelimiterStack& nesting = stacks.nesting_stack;
  DelimiterStack* const own_stacks[] = {&stacks.paren_stack, &stacks.bracket_stack,
                                        &stacks.brace_stack, &stacks.angle_stack};
  constexpr uint16_t kFull = DelimiterStack::kCapacity;
  constexpr size_t kFetchAhead = 4096;
  const bool bibtex = checker.settings.mode == Mode::kBibTeX;
  const bool nroff = checker.settings.mode == Mode::kNroff;
  const bool tex = checker.settings.mode == Mode::kTeX;
  const bool lisp = checker.settings.mode == Mode::kLisp;
  const bool pair_quotes = checker.settings.pair_quotes;
  const bool at_sign_escapes = checker.byte_classes.at_sign_escapes;
  // Where the last run of doubled backslashes taken here began and ended.
  size_t pair_start = 0, pair_end = 0;

  const auto first = static_cast<int64_t>(start);
  LanePosition lane{first - 1 - reader.position.offset, first - 1 - reader.position.column,
                    reader.position.line};
  // The counted double quotes before index k.
  const auto quotes_before = [&window](size_t k) __attribute__((always_inline)) {
    const uint64_t below = (uint64_t{1} << (k % 64)) - 1;
    return window.quotes_before[k / 64] +
           static_cast<uint32_t>(__builtin_popcountll(window.quotes[k / 64] & below));
  };
  QuoteTally tally{start, 0, start, lane.column_origin, checker.byte_classes.tabs_take_one};
  // The bytes to look at, one bit word at a time; bits past the end are
  // clear, so every bit found lies before it. The line feeds that start a
  // non-blank line are not among them: those of the word not yet counted
  // are in feeds, and are counted when the lane looks at a byte after them
  // or leaves the word. Nor are the line feeds before empty lines where
  // those do nothing.
  //
  // Nor, at the higher levels, are the bracket pairs that leave the stacks
  // as they were: at level 1 the pairs that hold no other, then the pairs
  // at most 2 and 4 high, at the top level all. Passing over them is right
  // while no stack holds more than its limit, which leaves room for the
  // pairs' depth in its kind, and the nesting stack for their whole depth;
  // below its limit a push can neither fail nor leave too little room. The level changes only
  // between pairs, and follows the room the stacks have: a push that reaches a limit lowers it, a
  // pop may raise it again.
  std::array<const uint64_t*, kPairLevels + 1> level_bits;
  level_bits[0] = window.settled;
  std::copy(window.paired.begin(), window.paired.end(), level_bits.begin() + 1);
  const bool pairs_found = window.pair_depth.all != kPairsNotFound;
  LaneTable& table = checker.lane;
  // Where the pairs were found, so were the double quotes to count.
  const bool quotes_counted = pairs_found && checker.byte_classes.pairing['"'] == kCountedQuote;
  if (quotes_counted) tally.counted_before = quotes_before(start);
  const int top_level = pairs_found ? static_cast<int>(kPairLevels) : 0;
  // How full each stack may be at each level.
  const PairDepth& depth = window.pair_depth;
  if (!table.limits_known || table.limits_depth.kind != depth.kind ||
      table.limits_depth.all != depth.all) {
    for (size_t to = 0; to <= kPairLevels; ++to) {
      const uint16_t most = to == 0 ? 0 : std::min(kPairLevelHeights[to - 1], kFull);
      for (size_t k = 0; k < 4; ++k) {
        table.limits[to].own[k] = static_cast<uint16_t>(kFull - std::min(depth.kind[k], most));
      }
      table.limits[to].nesting = static_cast<uint16_t>(kFull - std::min(depth.all, most));
    }
    table.limits_depth = depth;
    table.limits_known = true;
  }
  const auto& limits_of = table.limits;
  const auto fits = [&](int to) __attribute__((always_inline)) {
    const LevelLimits& limits = limits_of[static_cast<size_t>(to)];
    // The nesting stack holds the most, and is mostly what keeps a level
    // out of reach.
    if (nested && nesting.count > limits.nesting) return false;
    bool within = true;
    for (size_t k = 0; k < 4; ++k) within &= own_stacks[k]->count <= limits.own[k];
    return within;
  };
  const auto inside_pair = [&window, end ](size_t k) __attribute__((always_inline)) {
    return k < end && (window.inside[k / 64] >> (k % 64) & 1) != 0;
  };
  int level = 0;
  if (pairs_found && !inside_pair(start)) {
    level = top_level;
    while (level > 0 && !fits(level)) --level;
  }
  std::array<uint16_t, 4> limit = limits_of[static_cast<size_t>(level)].own;
  uint16_t nesting_limit = limits_of[static_cast<size_t>(level)].nesting;
  const uint64_t* special = level_bits[level];
  const uint64_t* const line_feeds = window.line_feeds;
  size_t word = start / 64;
  const uint64_t from_start = ~uint64_t{0} << (start % 64);
  uint64_t bits = special[word] & from_start;
  // After the byte at index i, which lies in no pair, the lane goes on at
  // another level.
  const auto change_level = [&](int to, size_t i) __attribute__((always_inline)) {
    level = to;
    limit = limits_of[static_cast<size_t>(level)].own;
    nesting_limit = limits_of[static_cast<size_t>(level)].nesting;
    special = level_bits[level];
    bits = special[word] & (~uint64_t{0} << (i % 64) << 1);
  };
  // After a push or a quote that may have left a stack above its limit.
  const auto lower_level = [&](size_t i) __attribute__((always_inline)) {
    if (fits(level)) return;
    int to = level - 1;
    while (to > 0 && !fits(to)) --to;
    change_level(to, i);
  };
  // After a pop below the top level, at the closer at index i. A higher
  // level must pass over no pair that holds the byte after it: that byte
  // lies in no pair at all, or the level still looks at the closer. A pair
  // passed over there that held the byte would hold the closer too, and
  // with it the closer's own pair, which is lower and passed over as well.
  const auto raise_level = [&](size_t i) __attribute__((always_inline)) {
    const bool in_no_pair = !inside_pair(i + 1);
    const auto looked_at = [&](int to) __attribute__((always_inline)) {
      return (level_bits[static_cast<size_t>(to)][i / 64] >> (i % 64) & 1) != 0;
    };
    const auto admits = [&](int to) __attribute__((always_inline)) {
      return fits(to) && (in_no_pair || looked_at(to));
    };
    if (!admits(level + 1)) return;
    int to = level + 1;
    while (to < top_level && admits(to + 1)) ++to;
    change_level(to, i);
  };
  uint64_t feeds = line_feeds[word] & from_start;
  // The tabs that begin a line are not looked at either: the columns of
  // the line count from the last of them, which origins holds, as they
  // would from the line feed. Such an origin may lie in the word after
  // its line feed's.
  uint64_t origins = window.line_origins[word] & from_start;
  const auto count_feeds =
      [&lane, &word ](uint64_t counted, uint64_t counted_origins) __attribute__((always_inline)) {
    lane.line += __builtin_popcountll(counted);
    const uint64_t last_bit = 63 ^ static_cast<uint64_t>(__builtin_clzll(counted_origins | 1));
    const auto origin = static_cast<int64_t>(word * 64 + last_bit);
    lane.column_origin = counted_origins != 0 ? origin : lane.column_origin;
  };
  size_t stop = end;
  for (;;) {
    while (bits == 0) {
      count_feeds(feeds, origins);
      if (++word * 64 >= end) goto done;
      // The bytes were read in on another processor: fetching them ahead
      // saves waiting for each line of them when a bit first points there.
      __builtin_prefetch(data + std::min(word * 64 + kFetchAhead, end));
      // Below the top level the stacks are nearly full and the level
      // changes often, each time to a word of another level's bits.
      if (level != top_level && word % 8 == 0) {
        const size_t ahead = std::min(word + kFetchAhead / 64, end / 64);
        for (const uint64_t* level_words : level_bits) __builtin_prefetch(level_words + ahead);
        __builtin_prefetch(window.inside + ahead);
      }
      bits = special[word];
      feeds = line_feeds[word];
      origins = window.line_origins[word];
    }
    const auto bit = static_cast<unsigned>(__builtin_ctzll(bits));
    const size_t i = word * 64 + bit;
    bits &= bits - 1;
    // The line and column are brought up to i only where they are used: a
    // closer that pops without a report needs neither, and the line feeds
    // before it are counted later.
    const auto catch_up = [&]() __attribute__((always_inline)) {
      const uint64_t before = (uint64_t{1} << bit) - 1;
      count_feeds(feeds & before, origins & before);
      feeds &= ~uint64_t{0} << bit << 1;
      origins &= ~uint64_t{0} << bit << 1;
    };
    const uint8_t c = data[i];
    const LaneAction what = action[c];
    // Brackets, the most frequent, take a two-way branch rather than the
    // jump table: openers and closers follow each other in patterns that
    // a conditional branch predicts better.
    if (what >= LaneAction::kOpenParen && what <= LaneAction::kCloseAngle) {
      const int kind = static_cast<int>(what) - static_cast<int>(LaneAction::kOpenParen);
      const BracketPair& pair = kPairs[kind & 3];
      DelimiterStack& own = *own_stacks[kind & 3];
      // Pushes and pops that cannot fail are made here, with the position
      // only where a push records it; the ordinary way writes the reports.
      if (kind < 4) {
        catch_up();
        if (own.count < limit[static_cast<size_t>(kind)] &&
            (!nested || nesting.count < nesting_limit)) [[likely]] {
          lane.push(own, i, pair.opener);
          if (nested) lane.push(nesting, i, pair.opener);
        } else {
          if (own.count < kFull && (!nested || nesting.count < kFull)) {
            lane.push(own, i, pair.opener);
            if (nested) lane.push(nesting, i, pair.opener);
          } else {
            open_at(checker, pair, lane.at(i), nested);
          }
          lower_level(i);
        }
      } else if (own.count != 0 && (!nested || opener_on_top(nesting, pair.opener))) [[likely]] {
        --own.count;
        if (nested) --nesting.count;
        if (level != top_level) raise_level(i);
      } else {
        catch_up();
        close_at(checker, pair, lane.at(i), nested);
      }
      continue;
    }
    catch_up();
    switch (what) {
      case LaneAction::kStop:
        stop = i;
        goto done;
      case LaneAction::kOpenParen:  // brackets are taken above
      case LaneAction::kOpenBracket:
      case LaneAction::kOpenBrace:
      case LaneAction::kOpenAngle:
      case LaneAction::kCloseParen:
      case LaneAction::kCloseBracket:
      case LaneAction::kCloseBrace:
      case LaneAction::kCloseAngle:
        break;
      case LaneAction::kApostrophe: {
        const int before = i > start ? data[i - 1] : reader.cur_char;
        if (checker.settings.no_quote_check) {
          const int in_word = belongs_to_word(data, i, end, before);
          if (in_word < 0) {
            stop = i;
            goto done;
          }
          if (in_word == 1) break;
        }
        // Lisp's quote operator and a prime in a formula do nothing.
        if ((lisp && (is_white(before) || before == '(')) || checker.toggles.in_math) break;
        // Taken here: what closes a quotation on top of its opener, and
        // what opens one with room; the rest reports.
        DelimiterStack& apostrophes = stacks.apostrophe_stack;
        DelimiterStack& backquotes = stacks.backquote_stack;
        if (pair_quotes) {
          if ((!nested || opener_on_top(nesting, '`')) && backquotes.count != 0) {
            if (nested) --nesting.count;
            --backquotes.count;
            break;
          }
        } else if (apostrophes.count % 2 == 1) {
          if (!nested || opener_on_top(nesting, '\'')) {
            if (nested) --nesting.count;
            --apostrophes.count;
            break;
          }
        } else if ((!nested || nesting.count < nesting_limit) && apostrophes.count < kFull) {
          if (nested) lane.push(nesting, i, '\'');
          lane.push(apostrophes, i, '\'');
          break;
        }
        apostrophe_step(checker, lane.at(i), before);
        lower_level(i);
        break;
      }
      case LaneAction::kBackquote: {
        const int before = i > start ? data[i - 1] : reader.cur_char;
        // A backquote in a formula, or TeX's inverted question and
        // exclamation marks, do nothing. Taken here: what finds room.
        if (checker.toggles.in_math || (tex && (before == '?' || before == '!'))) break;
        DelimiterStack& backquotes = stacks.backquote_stack;
        if ((!nested || nesting.count < nesting_limit) && backquotes.count < kFull) {
          if (nested) lane.push(nesting, i, '`');
          // The backquote stack holds backquotes only: a pop of an odd
          // count cannot fail.
          if (checker.settings.pair_quotes || backquotes.count % 2 == 0) {
            lane.push(backquotes, i, '`');
          } else {
            --backquotes.count;
          }
          break;
        }
        backquote_step(checker, lane.at(i), before);
        lower_level(i);
        break;
      }
      case LaneAction::kDoubleQuote: {
        // In BibTeX, outside nested brace groups, a double quote opens or
        // closes a string on the nesting stack. Taken here: an opening
        // quote that finds room, and a closing one that finds its opener
        // on top of no more than the entry's brace while no formula is
        // open, so that nothing is reported; closing a string resets the
        // toggles.
        if (bibtex && stacks.brace_stack.count < 2) {
          Toggles& toggles = checker.toggles;
          if (!toggles.in_bibtex_string) {
            if (nested && nesting.count >= nesting_limit) {
              double_quote_step(checker, lane.at(i));
              lower_level(i);
              break;
            }
            if (nested) lane.push(nesting, i, '"');
            toggles.in_bibtex_string = true;
          } else {
            if ((nested ? nesting.count > 2 || !opener_on_top(nesting, '"') : nesting.count > 1) ||
                math_open(stacks)) {
              double_quote_step(checker, lane.at(i));
              break;
            }
            if (nested) --nesting.count;
            toggles = Toggles{};
          }
        }
        // Then it pushes or pops its own stack by parity, after the
        // double quotes left out before it; the pop of an odd count cannot
        // fail.
        if (quotes_counted) {
          const uint32_t counted_before = quotes_before(i);
          if (counted_before != tally.counted_before) {
            settle_quotes(tally, window, stacks.double_quote_stack, i, counted_before, lane.line,
                          lane.offset_origin);
          }
          tally.counted_to = i;
          tally.anchor = i;
          tally.anchor_origin = lane.column_origin;
        }
        DelimiterStack& quote_stack = stacks.double_quote_stack;
        if (quote_stack.count % 2 == 1) {
          --quote_stack.count;
        } else if (quote_stack.count < kFull) {
          lane.push(quote_stack, i, '"');
        } else {
          push_delimiter_at(checker, quote_stack, lane.at(i), '"');
        }
        break;
      }
      case LaneAction::kLineFeed: {
        // The blank-line detector reads past the line feed. It gives back
        // fewer than 2048 blanks and a character that is no line end; it
        // consumes at most 2048 blanks and the line feed of an empty line,
        // which here ends no unit: in TeX it reports the formulas left
        // open, else it writes nothing. Anything else, or what the buffer
        // does not show, is left to the scan loop.
        const size_t j = skip_blanks(data, i + 1, end);
        const size_t blanks = j - (i + 1);
        if (j == end || data[j] == '\r') {
          stop = i;
          goto done;
        }
        if (data[j] != '\n') {
          if (blanks >= 2048) {
            stop = i;
            goto done;
          }
          // The tabs that begin the next line are counted from origins.
          ++lane.line;
          lane.column_origin = static_cast<int64_t>(i);
          break;
        }
        if (blanks > 2048 || checker.settings.paragraph_reset) {
          stop = i;
          goto done;
        }
        lane.line += 2;
        lane.column_origin = static_cast<int64_t>(j);
        if (tex) {
          // Where the detector stands: at the empty line's line feed.
          reader.position = lane.at(j);
          paragraph_check(checker);
        }
        // Go on after the empty line's line feed.
        if ((j + 1) / 64 != word) {
          word = (j + 1) / 64;
          if (word * 64 >= end) goto done;
          bits = special[word];
          feeds = line_feeds[word];
          origins = window.line_origins[word];
        }
        bits &= ~uint64_t{0} << ((j + 1) % 64);
        feeds &= ~uint64_t{0} << ((j + 1) % 64);
        origins &= ~uint64_t{0} << ((j + 1) % 64);
        break;
      }
      case LaneAction::kAtSign:
        // An at sign in column 1 starts an entry: it reports and drops what
        // the nesting stack and the math stacks hold, which is left to the
        // scan loop, and resets the toggles.
        if (static_cast<int64_t>(i) - lane.column_origin != 1) break;
        if (nesting.count != 0 || math_open(stacks)) {
          stop = i;
          goto done;
        }
        checker.toggles = Toggles{};
        break;
      case LaneAction::kBackslash: {
        // A backslash escapes the character after it, which then does
        // nothing, and the second of a doubled backslash escapes nothing.
        // Left to the scan loop: what the buffer does not show or what
        // lies in the next word, line ends and tabs (their positions), an
        // at sign that escapes in turn, and Nroff's string references.
        const size_t after = i + 1;
        if (after >= end || after / 64 != word) {
          stop = i;
          goto done;
        }
        const uint8_t next = data[after];
        if (next == '\n' || next == '\r' || next == '\t' || (next == '@' && at_sign_escapes) ||
            (next == '*' && nroff)) {
          stop = i;
          goto done;
        }
        if (next == '\\') {
          // Pairs in a row are read again from the first.
          if (i != pair_end) pair_start = i;
          pair_end = after + 1;
        }
        bits &= ~(uint64_t{1} << (after % 64));
        break;
      }
      case LaneAction::kTab: {
        // A tab moves to the next multiple of 8; one at a multiple of 8
        // takes no width.
        const int64_t column = (static_cast<int64_t>(i) - 1 - lane.column_origin + 7) & ~int64_t{7};
        lane.column_origin = static_cast<int64_t>(i) - column;
        break;
      }
    }
  }
done:
  // The scan loop would take the character right after a doubled backslash
  // for an escaped one: it reads the pairs itself instead.
  if (pair_end > start && stop == pair_end) stop = pair_start;
  if (quotes_counted) {
    const uint32_t counted_before = quotes_before(stop);
    if (counted_before != tally.counted_before) {
      settle_quotes(tally, window, stacks.double_quote_stack, stop, counted_before, lane.line,
                    lane.offset_origin);
    }
  }
  if (stop > start) reader.deliver_in_place(stop, lane.at(stop - 1));
}

#if defined(__x86_64__) && !defined(__POPCNT__)
// Counting lines takes a population count at every byte looked at.
[[gnu::target("popcnt")]] void run_lane_with_popcnt(Checker& checker) { run_lane(checker); }
#endif

}  // namespace

void run_fast_lane(Checker& checker) {
#if defined(__x86_64__) && !defined(__POPCNT__)
  if (checker.lane.popcnt) {
    run_lane_with_popcnt(checker);
    return;
  }
#endif
  run_lane(checker);
}

}  // namespace pairscan
