#include "fast/lane.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "bibtex_syntax.hpp"
#include "checker.hpp"
#include "handlers.hpp"
#include "steps.hpp"
#include "syntax.hpp"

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

// The bytes not yet delivered with their classification, data[next, end)
// of the block the reader holds.
struct Window {
  const uint8_t* data;
  size_t next;
  size_t end;
  const uint64_t* needs_look;
  const uint64_t* line_feeds;
  const uint64_t* line_origins;
  const uint64_t* quotes;
  const uint32_t* quotes_before;
  std::array<const uint64_t*, kPairLevels> paired;
  const uint64_t* inside;
  PairDepth pair_depth;
};

bool lane_window(const Reader& reader, const ClassifiedBlock& block, Window& window) {
  Reader::Buffered buffered;
  if (!reader.buffered(buffered)) return false;
  window = {buffered.data,
            buffered.next,
            buffered.end,
            block.needs_look.data(),
            block.line_feeds.data(),
            block.line_origins.data(),
            block.quotes.data(),
            block.quotes_before.data(),
            {},
            block.inside.data(),
            block.pair_depth};
  for (size_t level = 0; level < kPairLevels; ++level) {
    window.paired[level] = block.paired[level].data();
  }
  return true;
}

// Where the lane stands with the double quotes that needs_look leaves out:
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
[[gnu::always_inline]] inline int64_t count_between(const uint64_t* bits, size_t from, size_t to) {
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
[[gnu::always_inline]] inline size_t last_between(const uint64_t* bits, size_t from, size_t to) {
  for (size_t w = (to - 1) / 64 + 1; w-- > from / 64;) {
    uint64_t found = bits[w];
    if (w == from / 64) found &= ~uint64_t{0} << (from % 64);
    if (to - w * 64 < 64) found &= (uint64_t{1} << (to - w * 64)) - 1;
    if (found != 0) return w * 64 + static_cast<size_t>(63 - __builtin_clzll(found));
  }
  return from;
}

// The index of the first bit of bits[] from index from on, before end;
// end where there is none.
[[gnu::always_inline]] inline size_t first_from(const uint64_t* bits, size_t from, size_t end) {
  for (size_t w = from / 64; w * 64 < end; ++w) {
    uint64_t found = bits[w];
    if (w == from / 64) found &= ~uint64_t{0} << (from % 64);
    if (found != 0) return std::min(end, w * 64 + static_cast<size_t>(__builtin_ctzll(found)));
  }
  return end;
}

// The position of the double quote at index k, before up_to, where line is
// the line of up_to.
Position quote_position(const QuoteTally& tally, const Window& window, size_t k, size_t up_to,
                        int64_t line, int64_t offset_origin) {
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
    origin = j - column_of_tab(j - 1 - origin);
  }
  const auto index = static_cast<int64_t>(k);
  return Position{index - offset_origin, index - origin, line, '"'};
}

// Puts the double quotes left out before up_to, of which the buffer holds
// counted_before before it, on their stack; line is the line of up_to.
// Each pushes at an even count and pops at an odd one, so when the count
// ends odd the last of them is on top.
[[gnu::noinline]] void settle_quotes(QuoteTally& tally, const Window& window, DelimiterStack& stack,
                                     size_t up_to, uint32_t counted_before, int64_t line,
                                     int64_t offset_origin) {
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

// The look at the byte at index i, at at and after before, whose handler
// has one (see ByteLook), and the step it tells of, made: its outcome.
// Out of line, as the lane meets such bytes seldom.
[[gnu::noinline]] int take_looked_byte(Checker& checker, const uint8_t* data, size_t i, size_t end,
                                       int before, Position at, size_t& resume) {
  const uint8_t c = data[i];
  const int outcome = checker.rules.look[c](checker, data, i, end, before, resume);
  if (outcome == kStepAtByte) checker.rules.step[c](checker, at, before);
  return outcome;
}

constexpr uint16_t kFull = DelimiterStack::kCapacity;

// The levels of pair passing. Level 0 looks at every byte that needs a
// look; the higher levels pass over the bracket pairs that leave the stacks
// as they were: level 1 the pairs that hold no other, then the pairs at
// most 2 and 4 high, the top level all. Passing over them is right while no
// stack holds more than its limit, which leaves room for the pairs' depth
// in its kind, and the nesting stack for their whole depth; below its limit
// a push can neither fail nor leave too little room. The level changes
// only between pairs, and follows the room the stacks have: a push that
// reaches a limit lowers it, a pop may raise it again.
class PairLevels {
 public:
  PairLevels(const Window& window, LaneTable& table, DelimiterStacks& stacks, bool nested)
      : inside_(window.inside),
        end_(window.end),
        own_{&stacks.paren_stack, &stacks.bracket_stack, &stacks.brace_stack, &stacks.angle_stack},
        nesting_(stacks.nesting_stack),
        nested_(nested),
        top_(window.pair_depth.all != kPairsNotFound ? static_cast<int>(kPairLevels) : 0),
        limits_of_(limits_for(table, window.pair_depth)) {
    level_bits_[0] = window.needs_look;
    std::copy(window.paired.begin(), window.paired.end(), level_bits_.begin() + 1);
    int level = 0;
    if (top_ != 0 && !inside_pair(window.next)) {
      level = top_;
      while (level > 0 && !fits(level)) --level;
    }
    set(level);
  }

  // The bytes the current level looks at.
  [[gnu::always_inline]] const uint64_t* bits() const {
    return level_bits_[static_cast<size_t>(level_)];
  }
  [[gnu::always_inline]] bool below_top() const { return level_ != top_; }
  [[gnu::always_inline]] bool pairs_found() const { return top_ != 0; }
  const std::array<const uint64_t*, kPairLevels + 1>& all_bits() const { return level_bits_; }

  // Whether a push of the bracket kind, or of a quote on the nesting stack,
  // stays within the limits of the level.
  [[gnu::always_inline]] bool own_has_room(int kind) const {
    return own_[kind]->count < limit_[static_cast<size_t>(kind)];
  }
  [[gnu::always_inline]] bool nesting_has_room() const {
    return !nested_ || nesting_.count < nesting_limit_;
  }

  // After a push onto the nesting stack alone; true when the level went
  // down. The level fitted before, so only the nesting stack can keep it
  // out of reach now.
  [[gnu::always_inline]] bool after_nesting_push() {
    if (!nested_ || nesting_.count <= nesting_limit_) return false;
    return lower();
  }

  // After a push or a quote that may have left a stack above its limit;
  // true when the level went down.
  [[gnu::always_inline]] bool lower() {
    if (fits(level_)) return false;
    int to = level_ - 1;
    while (to > 0 && !fits(to)) --to;
    set(to);
    return true;
  }

  // Where the lane goes on at index k after passing over bytes it did not
  // look at: as where it starts, the highest level that fits unless k
  // lies in a pair.
  [[gnu::always_inline]] void restart_at(size_t k) {
    if (top_ == 0) return;
    int level = 0;
    if (!inside_pair(k)) {
      // The level in force fits the stacks (pushes lower it where it no
      // longer does): at the top, none is higher.
      if (level_ == top_) return;
      level = top_;
      while (level > 0 && !fits(level)) --level;
    }
    set(level);
  }

  // After a pop below the top level, at the closer at index i; true when
  // the level went up. A higher level must pass over no pair that holds the
  // byte after it: that byte lies in no pair at all, or the level still
  // looks at the closer. A pair passed over there that held the byte would
  // hold the closer too, and with it the closer's own pair, which is lower
  // and passed over as well.
  [[gnu::always_inline]] bool raise(size_t i) {
    const bool in_no_pair = !inside_pair(i + 1);
    const auto looked_at = [this, i](int to) {
      return (level_bits_[static_cast<size_t>(to)][i / 64] >> (i % 64) & 1) != 0;
    };
    const auto admits = [&](int to) { return fits(to) && (in_no_pair || looked_at(to)); };
    if (!admits(level_ + 1)) return false;
    int to = level_ + 1;
    while (to < top_ && admits(to + 1)) ++to;
    set(to);
    return true;
  }

 private:
  // How full each stack may be at each level, for the pair depth of the
  // buffer; runs over one buffer use them again.
  static const std::array<LevelLimits, kPairLevels + 1>& limits_for(LaneTable& table,
                                                                    const PairDepth& depth) {
    // The lane starts often where -syntax hands bytes to the scan loop: the
    // depths are compared as one word, with no call.
    const auto word_of = [](const PairDepth& d) {
      uint64_t word;
      std::memcpy(&word, d.kind.data(), sizeof(word));
      return word;
    };
    static_assert(sizeof(PairDepth::kind) == sizeof(uint64_t));
    if (!table.limits_known || word_of(table.limits_depth) != word_of(depth) ||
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
    return table.limits;
  }

  [[gnu::always_inline]] bool fits(int to) const {
    const LevelLimits& limits = limits_of_[static_cast<size_t>(to)];
    // The nesting stack holds the most, and is mostly what keeps a level
    // out of reach.
    if (nested_ && nesting_.count > limits.nesting) return false;
    bool within = true;
    for (size_t k = 0; k < 4; ++k) within &= own_[k]->count <= limits.own[k];
    return within;
  }

  [[gnu::always_inline]] bool inside_pair(size_t k) const {
    return k < end_ && (inside_[k / 64] >> (k % 64) & 1) != 0;
  }

  [[gnu::always_inline]] void set(int level) {
    level_ = level;
    limit_ = limits_of_[static_cast<size_t>(level)].own;
    nesting_limit_ = limits_of_[static_cast<size_t>(level)].nesting;
  }

  std::array<const uint64_t*, kPairLevels + 1> level_bits_;
  const uint64_t* const inside_;
  const size_t end_;
  DelimiterStack* const own_[4];
  const DelimiterStack& nesting_;
  const bool nested_;
  const int top_;
  const std::array<LevelLimits, kPairLevels + 1>& limits_of_;
  int level_ = 0;
  std::array<uint16_t, 4> limit_;
  uint16_t nesting_limit_;
};

// Where the lane stands in the window, one bit word at a time, and the line
// and column it has counted. The bytes to look at are those of the current
// level; bits past the end are clear, so every bit found lies before it.
// The line feeds that start a non-blank line are not among them: those of
// the word not yet counted are in feeds, and are counted when the lane
// looks at a byte after them or leaves the word. Nor are the line feeds
// before empty lines where those do nothing. The tabs that begin a line
// are not looked at either: the columns of the line count from the last of
// them, which origins holds, as they would from the line feed. Such an
// origin may lie in the word after its line feed's.
struct LaneCursor {
  LaneCursor(const Window& window, const uint64_t* level_bits, const Position& before)
      : line_feeds(window.line_feeds),
        line_origins(window.line_origins),
        word(window.next / 64),
        position{static_cast<int64_t>(window.next) - 1 - before.offset,
                 static_cast<int64_t>(window.next) - 1 - before.column, before.line} {
    const uint64_t from_start = ~uint64_t{0} << (window.next % 64);
    bits = level_bits[word] & from_start;
    feeds = line_feeds[word] & from_start;
    origins = line_origins[word] & from_start;
  }

  [[gnu::always_inline]] void count_feeds(uint64_t counted, uint64_t counted_origins) {
    position.line += __builtin_popcountll(counted);
    const uint64_t last_bit = 63 ^ static_cast<uint64_t>(__builtin_clzll(counted_origins | 1));
    const auto origin = static_cast<int64_t>(word * 64 + last_bit);
    position.column_origin = counted_origins != 0 ? origin : position.column_origin;
  }

  // Counts the rest of the word and moves to the next one.
  [[gnu::always_inline]] void next_word() {
    count_feeds(feeds, origins);
    ++word;
  }
  [[gnu::always_inline]] void load_word(const uint64_t* level_bits) {
    bits = level_bits[word];
    feeds = line_feeds[word];
    origins = line_origins[word];
  }

  // Brings the line and column up to the bit found in the word: a closer
  // that pops without a report needs neither, and the line feeds before it
  // are counted later.
  [[gnu::always_inline]] void catch_up(unsigned bit) {
    const uint64_t before = (uint64_t{1} << bit) - 1;
    count_feeds(feeds & before, origins & before);
    feeds &= ~uint64_t{0} << bit << 1;
    origins &= ~uint64_t{0} << bit << 1;
  }

  // Goes on at index k, before the end, in this word or a later one, past
  // the line feeds between the byte last looked at and k, which the caller
  // has counted.
  [[gnu::always_inline]] void jump_to(size_t k, const uint64_t* level_bits) {
    word = k / 64;
    const uint64_t from_k = ~uint64_t{0} << (k % 64);
    bits = level_bits[word] & from_k;
    feeds = line_feeds[word] & from_k;
    origins = line_origins[word] & from_k;
  }

  // Looks at the bits of another level after the byte at index i.
  [[gnu::always_inline]] void switch_bits(const uint64_t* level_bits, size_t i) {
    bits = level_bits[word] & (~uint64_t{0} << (i % 64) << 1);
  }

  const uint64_t* const line_feeds;
  const uint64_t* const line_origins;
  size_t word;
  uint64_t bits, feeds, origins;
  LanePosition position;
};

// Inline, so that each caller compiles it for its own instruction set.
[[gnu::always_inline]] inline void run_lane(Checker& checker, FastLane& fast) {
  Reader& reader = checker.reader;
  Window window;
  if (!lane_window(reader, fast.block(), window)) return;
  const uint8_t* const data = window.data;
  const size_t start = window.next;
  const size_t end = window.end;
  const auto& action = checker.rules.action;
  const bool nested = checker.settings.nested;
  const bool syntax = checker.settings.syntax;
  // The opener that may end an emoticon, which the scan loop tells (see
  // opens_emoticon), or kNoCharacter.
  const int emoticon_opener = checker.rules.emoticon_opener;
  DelimiterStacks& stacks = checker.stacks;
  DelimiterStack& nesting = stacks.nesting_stack;
  constexpr size_t kFetchAhead = 4096;
  const auto& plain_after_escape = fast.classes().plain_after_escape;
  // Where the last run of doubled backslashes taken here began and ended.
  size_t escape_run_start = 0, escape_run_end = 0;

  // Where one bracket kind delimits BibTeX entries: for each bracket kind,
  // the count that says whether one stands outside entries, where the scan
  // loop's handlers pass a bracket of another kind by, and where the opener
  // of that kind may open an entry; a count that is never 0 where no kind
  // delimits entries. That kind, and the kind of its closers as the actions
  // number them, which may show a damaged field; or -1.
  static constexpr uint16_t kNeverOutside = 1;
  const int entry_kind = checker.rules.entry_kind;
  const uint16_t& entries_open = entry_kind >= 0 ? entry_openers(checker).count : kNeverOutside;
  const int entry_closer = entry_kind >= 0 ? entry_kind + 4 : -1;
  // The buffer's look behind index i, within its block.
  const auto before = [data](size_t i) {
    return [data, i](int k) {
      const auto back = static_cast<size_t>(k);
      return back <= i ? int{data[i - back]} : kNotKnownHere;
    };
  };
  const AtSignWork at_sign_work = checker.rules.at_sign_work;
  const LineStartWork line_start_work = checker.rules.line_start_work;
  const bool at_sign_escapes = checker.rules.at_sign == '@';
  const auto& after_backslash_action = checker.rules.after_backslash_action;
  const auto& after_backslash_look = checker.rules.after_backslash_look;
  // The buffer's look-ahead after index i: what it holds, up to a carriage
  // return.
  const auto next_after = [data, end](size_t i) {
    return [data, end, i](int k) {
      const size_t at = i + static_cast<size_t>(k);
      return at < end && data[at] != '\r' ? int{data[at]} : kNotKnownHere;
    };
  };

  PairLevels levels(window, fast.table(), stacks, nested);
  LaneCursor cursor(window, levels.bits(), reader.position);
  LanePosition& lane = cursor.position;
  // Brings the columns up to the tabs from from up to to, bytes of one line
  // that the lane passes over (unless tabs take one column).
  const auto count_tabs = [&lane, data, &fast](const uint8_t* from, const uint8_t* to) {
    if (fast.classes().tabs_take_one) return;
    const auto count_tab = [&lane, data](const uint8_t* tab) {
      const auto index = static_cast<int64_t>(tab - data);
      lane.column_origin = index - column_of_tab(index - 1 - lane.column_origin);
    };
    // The arguments of escapes are a few bytes, fewer than a call costs.
    constexpr ptrdiff_t kShort = 16;
    if (to - from <= kShort) {
      for (const uint8_t* p = from; p < to; ++p) {
        if (*p == '\t') count_tab(p);
      }
      return;
    }
    for (const uint8_t* tab = from; (tab = static_cast<const uint8_t*>(std::memchr(
                                         tab, '\t', static_cast<size_t>(to - tab)))) != nullptr;
         ++tab) {
      count_tab(tab);
    }
  };
  // The counted double quotes before index k.
  const auto quotes_before = [&window](size_t k) {
    const uint64_t below = (uint64_t{1} << (k % 64)) - 1;
    return window.quotes_before[k / 64] +
           static_cast<uint32_t>(__builtin_popcountll(window.quotes[k / 64] & below));
  };
  QuoteTally tally{start, 0, start, lane.column_origin, fast.classes().tabs_take_one};
  // Where the pairs were found, so were the double quotes to count.
  const bool quotes_counted = levels.pairs_found() && fast.classes().pairing['"'] == kCountedQuote;
  const bool strings_by_looks = fast.classes().begins_string['"'];
  if (quotes_counted) tally.counted_before = quotes_before(start);
  // After a push that may have left a stack above its limit.
  const auto lower_level = [&](size_t i) __attribute__((always_inline)) {
    if (levels.lower()) cursor.switch_bits(levels.bits(), i);
  };
  // After a quote's step, which pushes nothing but the nesting stack among
  // the stacks the levels watch.
  const auto after_quote = [&](size_t i, uint16_t nesting_before) __attribute__((always_inline)) {
    if (nesting.count > nesting_before && levels.after_nesting_push()) {
      cursor.switch_bits(levels.bits(), i);
    }
  };
  // Passes over a line comment whose text begins at from, up to its line
  // feed, which is read as ever; false where it is left to the scan loop:
  // a comment that the buffer does not end, and one that holds what the
  // scan loop reads in it.
  const auto pass_line_comment = [&](size_t from) {
    const size_t feed = first_from(window.line_feeds, from, end);
    if (feed == end || comment_ends_in_escape(data, from, feed) ||
        !(fast.block().comments_plain || holds_nothing_comments_read(data + from, feed - from))) {
      return false;
    }
    count_tabs(data + from, data + feed);
    // The double quotes in the comment are none.
    if (quotes_counted) {
      const size_t i = from - 1;
      const uint32_t counted_before = quotes_before(i);
      if (counted_before != tally.counted_before) {
        settle_quotes(tally, window, stacks.double_quote_stack, i, counted_before, lane.line,
                      lane.offset_origin);
      }
      tally.counted_to = feed;
      tally.counted_before = quotes_before(feed);
      tally.anchor = feed;
      tally.anchor_origin = lane.column_origin;
    }
    levels.restart_at(feed);
    cursor.jump_to(feed, levels.bits());
    return true;
  };
  size_t stop = end;
  for (;;) {
    while (cursor.bits == 0) {
      cursor.next_word();
      if (cursor.word * 64 >= end) goto done;
      // The bytes were read in on another processor: fetching them ahead
      // saves waiting for each line of them when a bit first points there.
      __builtin_prefetch(data + std::min(cursor.word * 64 + kFetchAhead, end));
      // Below the top level the stacks are nearly full and the level
      // changes often, each time to a word of another level's bits.
      if (levels.below_top() && cursor.word % 8 == 0) {
        const size_t ahead = std::min(cursor.word + kFetchAhead / 64, end / 64);
        for (const uint64_t* level_words : levels.all_bits()) {
          __builtin_prefetch(level_words + ahead);
        }
        __builtin_prefetch(window.inside + ahead);
      }
      cursor.load_word(levels.bits());
    }
    const auto bit = static_cast<unsigned>(__builtin_ctzll(cursor.bits));
    const size_t i = cursor.word * 64 + bit;
    cursor.bits &= cursor.bits - 1;
    const uint8_t c = data[i];
    const LaneAction what = action[c];
    // Brackets, the most frequent, take a two-way branch rather than the
    // jump table: openers and closers follow each other in patterns that
    // a conditional branch predicts better.
    if (what >= LaneAction::kOpenParen && what <= LaneAction::kCloseAngle) {
      const int kind = static_cast<int>(what) - static_cast<int>(LaneAction::kOpenParen);
      const BracketPair& pair = kPairs[kind & 3];
      DelimiterStack& own = stacks.*pair.stack;
      // Pushes and pops that cannot fail are made here, with the position
      // only where a push records it; the ordinary way writes the reports.
      if (kind < 4) {
        cursor.catch_up(bit);
        if (c == emoticon_opener &&
            may_end_emoticon_face(i > start ? data[i - 1] : reader.cur_char)) {
          stop = i;
          goto done;
        }
        if (entries_open == 0) {
          // Outside entries a bracket of another kind is the scan loop's, and
          // one of this kind may open an entry.
          const int follows = kind == entry_kind ? follows_entry_type(before(i)) : kNotKnownHere;
          if (follows == kNotKnownHere) {
            stop = i;
            goto done;
          }
          note_entry_opener(checker, lane.at(i), follows);
        }
        if (levels.own_has_room(kind) && levels.nesting_has_room()) [[likely]] {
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
      } else if (kind == entry_closer &&
                 entry_closer_shows_damage(delimited_entry_depth(checker),
                                           i > start ? data[i - 1] : reader.cur_char,
                                           next_after(i)) != 0) {
        cursor.catch_up(bit);
        stop = i;
        goto done;
      } else if (own.count != 0 && (entries_open != 0 || kind == entry_closer) &&
                 (!nested || opener_on_top(nesting, pair.opener))) [[likely]] {
        --own.count;
        if (nested) --nesting.count;
        if (levels.below_top() && levels.raise(i)) cursor.switch_bits(levels.bits(), i);
      } else {
        cursor.catch_up(bit);
        // Outside entries, and where the scan loop takes a failed closer.
        if ((entries_open == 0 && kind != entry_closer) ||
            scan_loop_takes_failed_closer(checker, pair.opener) ||
            (kind == entry_closer && checker.toggles.entry_head_commented)) {
          stop = i;
          goto done;
        }
        if (kind == 4 && closes_as_text(checker, reader, i)) {
          continue;
        }
        close_at(checker, pair, lane.at(i), nested);
      }
      continue;
    }
    cursor.catch_up(bit);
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
        // A delimiter quoted alone is text: the scan loop reads past it.
        if (syntax && quotes_a_delimiter(next_after(i)) != 0) {
          stop = i;
          goto done;
        }
        const uint16_t nesting_before = nesting.count;
        if (!apostrophe_rule(checker, lane.at(i), i > start ? data[i - 1] : reader.cur_char,
                             next_after(i))) {
          stop = i;
          goto done;
        }
        after_quote(i, nesting_before);
        break;
      }
      case LaneAction::kBackquote: {
        if (syntax && quotes_a_delimiter(next_after(i)) != 0) {
          stop = i;
          goto done;
        }
        const uint16_t nesting_before = nesting.count;
        backquote_step(checker, lane.at(i), i > start ? data[i - 1] : reader.cur_char);
        after_quote(i, nesting_before);
        break;
      }
      case LaneAction::kDoubleQuote: {
        // The double quotes left out before it come first.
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
        const uint16_t nesting_before = nesting.count;
        double_quote_step(checker, lane.at(i));
        after_quote(i, nesting_before);
        break;
      }
      case LaneAction::kLineFeed: {
        // The blank-line detector reads past the line feed. Taken here: a
        // line that is not blank, and an empty line where it ends no unit.
        // Left to the scan loop: what the buffer does not show, and what
        // gives back more than the pushback holds.
        const size_t j = skip_blanks(data, i + 1, end);
        if (j == end || data[j] == '\r') {
          stop = i;
          goto done;
        }
        const LineStart outcome = line_start(j - (i + 1), data[j]);
        if (outcome == LineStart::kNotBlank) {
          // The tabs that begin the next line are counted from origins.
          ++lane.line;
          lane.column_origin = static_cast<int64_t>(i);
          break;
        }
        if (outcome != LineStart::kEmptyLine || checker.settings.paragraph_reset) {
          stop = i;
          goto done;
        }
        lane.line += 2;
        lane.column_origin = static_cast<int64_t>(j);
        if (!checker.rules.empty_lines_quiet) {
          // Where the detector stands: at the empty line's line feed.
          reader.position = lane.at(j);
          paragraph_check(checker);
        }
        // Go on after the empty line's line feed.
        if ((j + 1) / 64 != cursor.word) {
          cursor.word = (j + 1) / 64;
          if (cursor.word * 64 >= end) goto done;
          cursor.load_word(levels.bits());
        }
        cursor.bits &= ~uint64_t{0} << ((j + 1) % 64);
        cursor.feeds &= ~uint64_t{0} << ((j + 1) % 64);
        cursor.origins &= ~uint64_t{0} << ((j + 1) % 64);
        break;
      }
      case LaneAction::kAtSign: {
        // An at sign that escapes a byte which then does nothing, no
        // letter that may begin a command, is taken with it, as an escape
        // is; the byte lies in this word.
        const size_t after = i + 1;
        const bool escapes_plain = at_sign_escapes && after < end && after / 64 == cursor.word &&
                                   !is_letter(data[after]) && plain_after_escape[data[after]];
        if (!escapes_plain && at_sign_work != AtSignWork::kNone &&
            at_sign_has_work(at_sign_work, next_after(i)) != 0) {
          // A Texinfo comment is passed over like the other line comments.
          const int text =
              at_sign_work == AtSignWork::kTexinfoCommand ? texinfo_comment_text(next_after(i)) : 0;
          if (text > 0 && pass_line_comment(i + static_cast<size_t>(text))) break;
          stop = i;
          goto done;
        }
        at_sign_step(checker, lane.at(i));
        if (escapes_plain) cursor.bits &= ~(uint64_t{1} << (after % 64));
        break;
      }
      case LaneAction::kLineComment:
        if (!pass_line_comment(i + 1)) {
          stop = i;
          goto done;
        }
        break;
      case LaneAction::kLineStart: {
        // A line end before it, a carriage return among them, leaves it to
        // the scan loop.
        const int before = i > start ? data[i - 1] : reader.cur_char;
        if (before == '\r') {
          stop = i;
          goto done;
        }
        if (before == '\n') {
          const int work = line_start_has_work(line_start_work, next_after(i));
          if (work == kSkipsLine && pass_line_comment(i + 1)) break;
          if (work != 0) {
            stop = i;
            goto done;
          }
        }
        break;
      }
      case LaneAction::kString:
      case LaneAction::kTextString: {
        // The string runs to the next double quote that no backslash
        // escapes. Left to the scan loop: one that the buffer does not
        // end, and one with a carriage return, a line end of its own.
        // Every double quote and carriage return needs a look, and so does
        // every backslash before one of them or before a byte that needs
        // one (where no double quote is counted instead): the bytes that
        // need a look are all that tell where the string ends.
        // Every bracket needs a look too, which shows where the text of a
        // string that spans lines is to be read.
        size_t close = strings_by_looks ? first_from(window.needs_look, i + 1, end) : end;
        bool holds_bracket = false;
        while (close < end && data[close] != '"' && data[close] != '\r') {
          const bool escapes = data[close] == '\\' && close + 1 < end && data[close + 1] != '\r';
          // An escaped bracket is one of the text too.
          const uint8_t role = fast.classes().pairing[data[escapes ? close + 1 : close]];
          holds_bracket = holds_bracket || (role >= kOpener && role < kNeutral);
          close = first_from(window.needs_look, close + (escapes ? 2 : 1), end);
        }
        if (close >= end || data[close] != '"') {
          stop = i;
          goto done;
        }
        // Its lines are counted here, and the columns after it count from
        // its last line feed and the tabs after that.
        const int64_t feeds = count_between(window.line_feeds, i + 1, close);
        if (feeds != 0 && holds_bracket && what == LaneAction::kTextString) {
          stop = i;
          goto done;
        }
        size_t tabs_from = i + 1;
        if (feeds != 0) {
          lane.line += feeds;
          const size_t last_feed = last_between(window.line_feeds, i + 1, close);
          lane.column_origin = static_cast<int64_t>(last_feed);
          tabs_from = last_feed + 1;
        }
        count_tabs(data + tabs_from, data + close);
        // The words past the buffer's end hold nothing classified.
        if (close + 1 == end) goto done;
        levels.restart_at(close + 1);
        cursor.jump_to(close + 1, levels.bits());
        break;
      }
      case LaneAction::kBackslash: {
        // A backslash escapes the character after it, which then does
        // nothing, and the second of a doubled backslash escapes nothing.
        // Left to the scan loop: what the buffer does not show or what
        // lies in the next word, line ends and tabs (their positions), an
        // at sign that escapes in turn, and Nroff's string references.
        const size_t after = i + 1;
        if (after >= end) {
          stop = i;
          goto done;
        }
        const uint8_t next = data[after];
        if (after_backslash_action[next] == LaneAction::kLineComment) {
          if (!pass_line_comment(after + 1)) {
            stop = i;
            goto done;
          }
          break;
        }
        if (after / 64 != cursor.word) {
          stop = i;
          goto done;
        }
        // A control word that -syntax reads is left to the scan loop, and
        // so is one that the buffer shows too little of to tell.
        const EscapeWords& words = fast.classes().escape_words;
        if (!plain_after_escape[next] &&
            !(words.begun_by[next] && !may_be_escape_word(words, data, after, end))) {
          // A word, or an escaped byte, whose look says that its handler
          // has no work here is passed over with what the handler would
          // read.
          bool unknown = false;
          const EscapeWordRow* word = words.begun_by[next]
                                          ? spelled_escape_word(words, data, after, end, unknown)
                                          : nullptr;
          const bool word_looks = word != nullptr && word->look != nullptr;
          const WordLook look = word_looks             ? word->look
                                : words.begun_by[next] ? nullptr
                                                       : after_backslash_look[next];
          const size_t from = after + 1 + (word_looks ? word->rest.size() : 0);
          size_t resume = 0;
          const int outcome = look == nullptr ? 1 : look(checker, data, from, end, resume);
          if (outcome == kNoteAtResume && word_looks) {
            word->note(checker, lane.at(resume));
          } else if (outcome != 0) {
            stop = i;
            goto done;
          }
          count_tabs(data + after, data + resume);
          // The words past the buffer's end hold nothing classified.
          if (resume == end) goto done;
          levels.restart_at(resume);
          cursor.jump_to(resume, levels.bits());
          break;
        }
        if (next == c) {
          // The second of a doubled escape escapes nothing; pairs in a row
          // are read again from the first.
          if (i != escape_run_end) escape_run_start = i;
          escape_run_end = after + 1;
        }
        cursor.bits &= ~(uint64_t{1} << (after % 64));
        break;
      }
      case LaneAction::kOpenAngleBeforeWord: {
        const int next = next_after(i)(1);
        if (next == kNotKnownHere) {
          stop = i;
          goto done;
        }
        if (!prose_angle_opens(next)) break;
        open_at(checker, kPairs[3], lane.at(i), nested);
        lower_level(i);
        break;
      }
      case LaneAction::kCloseAngleInnermost:
        if (prose_angle_closes(checker)) close_at(checker, kPairs[3], lane.at(i), nested);
        break;
      case LaneAction::kLooked: {
        // Where the handler's look tells that it has no work here, or
        // only its step, the byte is taken here with what the handler
        // reads.
        const uint16_t nesting_before = nesting.count;
        size_t resume = 0;
        const int outcome = take_looked_byte(
            checker, data, i, end, i > start ? data[i - 1] : reader.cur_char, lane.at(i), resume);
        if (outcome == kStepAtByte) {
          after_quote(i, nesting_before);
        } else if (outcome != 0) {
          stop = i;
          goto done;
        }
        if (resume == i + 1) break;
        count_tabs(data + i + 1, data + resume);
        // The words past the buffer's end hold nothing classified.
        if (resume == end) goto done;
        levels.restart_at(resume);
        cursor.jump_to(resume, levels.bits());
        break;
      }
      case LaneAction::kTab: {
        const auto index = static_cast<int64_t>(i);
        lane.column_origin = index - column_of_tab(index - 1 - lane.column_origin);
        break;
      }
    }
  }
done:
  // The scan loop would take the character right after a doubled backslash
  // for an escaped one: it reads the pairs itself instead.
  if (escape_run_end > start && stop == escape_run_end) stop = escape_run_start;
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
[[gnu::target("popcnt")]] void run_lane_with_popcnt(Checker& checker, FastLane& fast) {
  run_lane(checker, fast);
}
#endif

}  // namespace

void FastLane::begin_input(Checker& checker) {
  derive_byte_classes(checker.rules, classes_);
  source_.set_classes(&classes_);
#if defined(__x86_64__)
  table_.popcnt = __builtin_cpu_supports("popcnt");
#endif
}

void FastLane::run(Checker& checker) {
  // Where tabs take one column, the reader counts the tabs that begin the
  // line after the lane's deliveries.
  if (classes_.tabs_take_one) {
    Reader& reader = checker.reader;
    const Reader::Mark before = reader.mark();
    run_lane_for_processor(checker);
    reader.count_leading_tabs(before);
  } else {
    run_lane_for_processor(checker);
  }
}

void FastLane::run_lane_for_processor(Checker& checker) {
#if defined(__x86_64__) && !defined(__POPCNT__)
  if (table_.popcnt) {
    run_lane_with_popcnt(checker, *this);
    return;
  }
#endif
  run_lane(checker, *this);
}

}  // namespace pairscan
