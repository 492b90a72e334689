// The language rules as data: one row for each byte that some setting gives
// work, saying what the byte is under which settings. Every table that an
// input is checked with (the dispatch table, the bytes the fast path must
// look at, its escape sets and its actions) is derived from these rows by
// derive_input_rules alone.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "char_class.hpp"
#include "position.hpp"
#include "settings.hpp"

namespace pairscan {

class Checker;
using Handler = void (*)(Checker&);

// What the fast path does with a byte that it has to look at.
enum class LaneAction : uint8_t {
  kStop,  // leave it to the scan loop
  kOpenParen,
  kOpenBracket,
  kOpenBrace,
  kOpenAngle,
  kCloseParen,
  kCloseBracket,
  kCloseBrace,
  kCloseAngle,
  kApostrophe,
  kBackquote,
  kDoubleQuote,
  kLineFeed,
  kTab,
  kBackslash,  // an escape taken in stride with what it escapes
  kAtSign,     // BibTeX's entry start
  // A line comment, read by on_line_comment up to its line feed: taken in
  // stride where it holds nothing that the scan loop reads in it.
  kLineComment,
  // A string in double quotes, read by on_string: taken in stride where
  // the buffer shows its end.
  kString,
  // A string whose text the scan loop reads where it spans lines: taken
  // in stride as kString where it holds no line feed or no bracket.
  kTextString,
  // A byte whose handler does nothing but where it begins a line: taken in
  // stride elsewhere.
  kLineStart,
  // Prose's angle brackets, taken where the buffer shows what they are
  // (prose_angle_opens, prose_angle_closes).
  kOpenAngleBeforeWord,
  kCloseAngleInnermost,
  // A byte whose handler's look (see ByteLook) tells where it has no work,
  // or only its step: taken there with what the handler reads.
  kLooked,
};

// What a byte is to the pair finder: a bracket that the fast path pushes
// or pops in place (kOpener + kind, kCloser + kind, kind from 0 to 3), a
// byte that leaves every stack alone (a tab), an escape that the fast path
// takes with the byte it escapes, an escape that it leaves to the scan
// loop, an apostrophe that leaves every stack alone after white space or
// an opening parenthesis (Lisp's quote operator), a double quote that only
// turns its own stack over (counted rather than looked at where no escape
// character precedes it), a byte that does nothing but where it begins a
// line (left out where it does not), or anything else.
enum PairingRole : uint8_t {
  kBreaks = 0,
  kOpener = 1,
  kCloser = 5,
  kNeutral = 9,
  kEscape = 10,
  kQuoteOperator = 11,
  kCountedQuote = 12,
  kLoneEscape = 13,
  kLineStartOnly = 14,
};

// How an escape character acts on the character after it.
enum class EscapeKind : uint8_t {
  kNone,
  kBackslash,  // the next character reaches no handler, unless it is a second backslash
  kAtSign,     // the next character, whatever it is, reaches no handler
};

// The work the scan loop may have after an at sign, which the fast path
// looks for before it takes the at sign in place.
enum class AtSignWork : uint8_t {
  kNone,
  kBibTeXComment,   // "@comment", which starts no entry
  kTexinfoCommand,  // an escape, or a command with work (texinfo_command_has_work)
  kScribeCommand,   // an escape, or a command with work (scribe_command_has_work)
};

// The work the scan loop may have at a byte that begins a line, which the
// fast path looks for before it takes the byte in stride there.
enum class LineStartWork : uint8_t {
  kAll,           // work wherever the byte begins a line
  kNroffRequest,  // a control line whose request has work (nroff_request)
};

// What a handler after a backslash tells the fast path before it takes
// the escape in stride: from the bytes from index from of data up to end,
// the bytes after what the scan loop read last, whether the handler has
// work there (1 or 0, or kNotKnownHere where they do not tell); where it
// has none, resume is where the handler leaves the reader, every byte
// before it on the line read so far. A word's look may also tell
// kNoteAtResume: the handler leaves the reader at resume likewise, and its
// only work is to note the byte there, which the word's note does (see
// EscapeWordRow).
using WordLook = int (*)(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                         size_t& resume);
constexpr int kNoteAtResume = 2;

// What a byte's handler tells the fast path before it takes the byte in
// stride: the byte stands at index at of data, before is the character
// before it, and the bytes up to end are those after what the scan loop
// read last. As for WordLook, it returns whether the handler has work
// there (1 or 0, or kNotKnownHere), and where it has none, resume is where
// the handler leaves the reader, every byte before it on the line read.
// It may also tell kStepAtByte: the handler leaves the reader at resume
// likewise, and its only work is its row's step (see RuleRow), given the
// byte's position and the character before it.
using ByteLook = int (*)(const Checker& checker, const uint8_t* data, size_t at, size_t end,
                         int before, size_t& resume);
using ByteStep = void (*)(Checker& checker, const Position& at, int before);
constexpr int kStepAtByte = 3;

// The modes a row applies in, one bit per Mode.
using ModeSet = uint8_t;
constexpr ModeSet mode_bit(Mode mode) { return static_cast<ModeSet>(1u << static_cast<int>(mode)); }
constexpr ModeSet kAllModes = 0x7f;

// One rule: under the modes it names, while its switch (if any) is off,
// byte is what the other fields say. Rows of one byte whose settings
// overlap give different fields; a field left at its default says nothing.
struct RuleRow {
  uint8_t byte;
  ModeSet modes;
  bool Settings::*ignored_by;  // nullptr: never switched off
  Handler handler;             // nullptr: none
  LaneAction action;           // the fast path's, unless lane_off_by is on
  PairingRole pairing;
  EscapeKind escape = EscapeKind::kNone;
  // The scan loop must see the byte itself (a line end or a tab, whose
  // position a bulk skip does not follow), though it has no handler.
  bool positional = false;
  // What the byte does right after a backslash that escapes: nullptr, as
  // an escaped byte does, nothing.
  Handler after_backslash = nullptr;
  // A switch under which the fast path leaves the byte to the scan loop.
  bool Settings::*lane_off_by = nullptr;
  // A switch that must be on for the row to be in force.
  bool Settings::*needs = nullptr;
  // Under its settings the row says all there is about its byte: what rows
  // before it say of the byte (but for what it does after an escape) is
  // undone.
  bool takes_over = false;
  // What the byte does right after an at sign that escapes.
  Handler after_at_sign = nullptr;
  // For an opener: its pairs are BibTeX entries. Outside them the other
  // brackets and the quotes are text: the fast path leaves the other
  // brackets to the scan loop there, whose handlers pass them by. And the
  // fast path meets every closer of its kind that may show a damaged field
  // (see entry_closer_shows_damage): it passes over no pair of its kind
  // that no other of the kind holds, nor one that a closer alone on its
  // line ends, and leaves such closers to the scan loop.
  bool delimits_entries = false;
  // For an at sign that the fast path takes: what it leaves to the scan
  // loop.
  AtSignWork at_sign_work = AtSignWork::kNone;
  // For a byte of the action kLineStart: what it leaves to the scan loop
  // where it begins a line.
  LineStartWork line_start_work = LineStartWork::kAll;
  // What the fast path does with the byte after a backslash that escapes,
  // where it does not take the pair in stride: kLineComment for an escape
  // that begins a line comment, read by skip_line_comment.
  LaneAction after_backslash_action = LaneAction::kStop;
  // Where not null, the look of after_backslash (see WordLook).
  WordLook after_backslash_look = nullptr;
  // For a byte of the action kLooked: the look of its handler, and the
  // step that the look may tell of (see ByteStep).
  ByteLook look = nullptr;
  ByteStep step = nullptr;
  // For an opener: where the byte before it may end an emoticon's face,
  // the scan loop tells whether it ends an emoticon, which opens nothing
  // (see opens_emoticon); the fast path pairs no such opener and leaves it
  // to the scan loop.
  bool may_end_emoticon = false;
};

// A row of the language syntax that -syntax reads: while it is on, under
// the modes given (and while ignored_by, if given, is off), the byte does
// what handler does (the scan loop's work), or nothing at all where
// handler is nullptr.
constexpr RuleRow syntax_row(uint8_t byte, ModeSet modes, Handler handler,
                             bool Settings::*ignored_by = nullptr) {
  RuleRow row{byte, modes, ignored_by, handler, LaneAction::kStop, PairingRole{}};
  row.needs = &Settings::syntax;
  row.takes_over = true;
  return row;
}

// The handler of a byte that begins a line comment.
void on_line_comment(Checker& checker);

// A row of the language syntax for a byte that begins a line comment,
// which the fast path passes over where it can: where the comment holds
// nothing that the scan loop reads in it (holds_nothing_comments_read),
// handler reads it as on_line_comment does.
constexpr RuleRow line_comment_row(uint8_t byte, ModeSet modes, Handler handler = on_line_comment) {
  RuleRow row = syntax_row(byte, modes, handler);
  row.action = LaneAction::kLineComment;
  return row;
}

// A row of the language syntax for a byte whose handler does nothing but
// where the byte begins a line, as the control character of Nroff: the
// fast path passes over it elsewhere, and there too where work says that
// the handler has none.
constexpr RuleRow line_start_row(uint8_t byte, ModeSet modes, Handler handler,
                                 LineStartWork work = LineStartWork::kAll) {
  RuleRow row = syntax_row(byte, modes, handler);
  row.action = LaneAction::kLineStart;
  row.pairing = kLineStartOnly;
  row.line_start_work = work;
  return row;
}

// The handler of a double quote that opens a string: it runs to the next
// double quote that no backslash escapes, across lines; one left open is
// reported where it began.
void on_string(Checker& checker);

// A row of the language syntax for the double quote of strings, which the
// fast path passes over where it can.
constexpr RuleRow string_row(ModeSet modes) {
  RuleRow row = syntax_row('"', modes, on_string);
  row.action = LaneAction::kString;
  return row;
}

// A row of the language syntax for the double quote of strings whose
// text handler reads where they span lines.
constexpr RuleRow text_string_row(ModeSet modes, Handler handler) {
  RuleRow row = syntax_row('"', modes, handler);
  row.action = LaneAction::kTextString;
  return row;
}

// A row of the language syntax for a byte after an escape: while -syntax
// is on, under the modes given, the byte does what after_backslash does
// right after a backslash, and what after_at_sign does right after an at
// sign that escapes. What it does elsewhere stays.
constexpr RuleRow syntax_escape_row(uint8_t byte, ModeSet modes, Handler after_backslash,
                                    Handler after_at_sign = nullptr,
                                    WordLook after_backslash_look = nullptr) {
  RuleRow row{byte, modes, nullptr, nullptr, LaneAction::kStop, PairingRole{}};
  row.after_backslash = after_backslash;
  row.after_backslash_look = after_backslash_look;
  row.after_at_sign = after_at_sign;
  row.needs = &Settings::syntax;
  return row;
}

// A row of the language syntax for a byte that begins a line comment after
// a backslash: skip_line_comment reads it, up to its line feed, and the
// fast path passes over it where it can.
void skip_line_comment(Checker& checker);
constexpr RuleRow escape_comment_row(uint8_t byte, ModeSet modes) {
  RuleRow row = syntax_escape_row(byte, modes, skip_line_comment);
  row.after_backslash_action = LaneAction::kLineComment;
  return row;
}

// A control word that -syntax reads, after the escaping backslash: under
// the modes, where first and rest follow the backslash, the scan loop
// reads them and calls handler with the backslash's position; any other
// word that first begins does nothing, and the fast path takes it in
// stride where its buffer shows that it spells none of the words.
// A word with a look tells the fast path, from the bytes after it,
// whether its handler has work there (see WordLook); where that work is
// to note the byte at resume alone, note does it, given that byte's
// position.
using WordHandler = void (*)(Checker&, const Position& backslash);
using WordNote = void (*)(Checker&, const Position& at);
struct EscapeWordRow {
  uint8_t first;
  std::string_view rest;
  ModeSet modes;
  WordHandler handler;
  WordLook look = nullptr;
  WordNote note = nullptr;
};
std::span<const EscapeWordRow> escape_word_rows();

// Whether c, after a control word of TeX, makes it a longer one: a letter,
// or the at sign that macro files use as one.
inline bool continues_tex_control_word(int c) { return is_letter(c) || c == '@'; }

// Whether the word is one of TeX's, of TeX and BibTeX alone, which a
// letter after it makes another word that reaches no handler.
constexpr bool is_whole_tex_word(const EscapeWordRow& word) {
  constexpr ModeSet kTeXModes = mode_bit(Mode::kTeX) | mode_bit(Mode::kBibTeX);
  return (word.modes & ~kTeXModes) == 0;
}

// The control words in force, and the bytes that begin one.
struct EscapeWords {
  static constexpr size_t kMost = 48;
  std::array<const EscapeWordRow*, kMost> words;
  size_t count = 0;
  std::array<bool, 256> begun_by{};
  // The index of the first of the words that each byte begins, which
  // follow each other.
  std::array<uint8_t, 256> first{};
  // For each byte that begins a word, the bytes that come second in one,
  // as bits: most escapes part from every word there.
  std::array<std::array<uint64_t, 4>, 256> second{};
  // The first eight bytes of each word's rest as they lie in memory, and
  // which of them it has: a word that parts from eight bytes shown after
  // its first within those is told with one comparison.
  std::array<uint64_t, kMost> rest_start{};
  std::array<uint64_t, kMost> rest_start_mask{};
  // For the words of each first byte, by the index of the first of them:
  // the bytes that end one of two bytes, and those that come third in a
  // longer one, as bits. Of the escapes that the second byte admits, most
  // part from every word at the third.
  std::array<std::array<uint64_t, 4>, kMost> ending_second{};
  std::array<std::array<uint64_t, 4>, kMost> third{};
};

// The rows, for the derivation and for the tests that draw their
// alphabets from them.
std::span<const RuleRow> rule_rows();
// Whether the row is in force under the settings.
bool row_applies(const RuleRow& row, const Settings& settings);

// Every per-input table, as the rows in force make it.
struct InputRules {
  // The handler of each byte; do_nothing where none.
  std::array<Handler, 256> dispatch;
  // What the fast path does with each byte it looks at.
  std::array<LaneAction, 256> action;
  std::array<PairingRole, 256> pairing;
  // The bytes that need the scan loop: those with a handler, the escapes
  // and the positional bytes.
  std::array<bool, 256> looked_at;
  std::array<EscapeKind, 256> escape;
  // What each byte does right after each escape character; nullptr where
  // it does nothing.
  std::array<Handler, 256> after_backslash;
  std::array<Handler, 256> after_at_sign;
  EscapeWords escape_words;
  // Bytes that make the pair of an escape and them more than plain: those
  // with work after an escape.
  std::array<bool, 256> breaks_escape;
  // Whether an escape and this byte make a pair that the fast path takes
  // in stride: no line end or tab (their positions), no escape that
  // escapes in turn and no byte that breaks an escape.
  std::array<bool, 256> plain_after_escape;
  // The characters that escape the next one in the scan loop, or
  // kNoCharacter.
  static constexpr int16_t kNoCharacter = -2;
  int16_t backslash;
  int16_t at_sign;
  // An empty line ends no unit and writes nothing, whatever the stacks
  // hold.
  bool empty_lines_quiet;
  // A tab moves the column by one, like any other byte.
  bool tabs_take_one;
  // The bracket kind (0 to 3: parenthesis, square bracket, brace, angle
  // bracket) whose pairs are BibTeX entries (see RuleRow), or -1.
  int8_t entry_kind;
  // What the fast path leaves to the scan loop after an at sign it takes.
  AtSignWork at_sign_work;
  // What it leaves to the scan loop where a byte of the action kLineStart
  // begins a line.
  LineStartWork line_start_work;
  // What the fast path does with each byte after a backslash, where the
  // pair is not plain (see RuleRow).
  std::array<LaneAction, 256> after_backslash_action;
  // The looks of the handlers after a backslash, where they have one.
  std::array<WordLook, 256> after_backslash_look;
  // The looks of the bytes of the action kLooked, and the steps they
  // tell of.
  std::array<ByteLook, 256> look;
  std::array<ByteStep, 256> step;
  // The opener that may end an emoticon (see RuleRow), or kNoCharacter.
  int16_t emoticon_opener;
};

// The default handler: the byte has no work.
void do_nothing(Checker& checker);

void derive_input_rules(const Settings& settings, InputRules& rules);

// The bytes after a backslash, data[at] the first of them and those before
// end shown, as the words that their first byte begins are tried on them.
class EscapeWordBytes {
 public:
  static constexpr size_t kParts = SIZE_MAX;

  EscapeWordBytes(const uint8_t* data, size_t at, size_t end)
      : data_(data), at_(at), end_(end), eight_shown_(end - (at + 1) >= sizeof(uint64_t)) {
    if (eight_shown_) std::memcpy(&eight_, data + at + 1, sizeof(eight_));
  }
  // The words to try: from words.first[first()] while they begin with it.
  uint8_t first() const { return data_[at_]; }
  // How many bytes of the rest of word k the bytes after the first spell,
  // up to the end of the rest or of what is shown; kParts where the eight
  // bytes shown after the first part from it.
  size_t spelled_rest(const EscapeWords& words, size_t k) const {
    if (eight_shown_ && ((eight_ ^ words.rest_start[k]) & words.rest_start_mask[k]) != 0) {
      return kParts;
    }
    const std::string_view rest = words.words[k]->rest;
    size_t i = eight_shown_ ? std::min(rest.size(), sizeof(uint64_t)) : 0;
    while (i < rest.size() && at_ + 1 + i < end_ &&
           data_[at_ + 1 + i] == static_cast<uint8_t>(rest[i])) {
      ++i;
    }
    return i;
  }
  // Whether the bytes shown end after the first and i more.
  bool ends_after(size_t i) const { return at_ + 1 + i == end_; }
  // The byte after the first and i more, where shown.
  uint8_t after(size_t i) const { return data_[at_ + 1 + i]; }

 private:
  const uint8_t* data_;
  size_t at_;
  size_t end_;
  bool eight_shown_;
  uint64_t eight_ = 0;
};

// The control word in force that the bytes after a backslash spell, the
// first of them as the scan loop tries them; nullptr where they spell none
// or end before they tell (unknown then says so). data[at] is the byte
// after the backslash.
inline const EscapeWordRow* spelled_escape_word(const EscapeWords& words, const uint8_t* data,
                                                size_t at, size_t end, bool& unknown) {
  unknown = false;
  const EscapeWordBytes bytes(data, at, end);
  const uint8_t first = bytes.first();
  for (size_t k = words.first[first]; k < words.count && words.words[k]->first == first; ++k) {
    const size_t i = bytes.spelled_rest(words, k);
    if (i == EscapeWordBytes::kParts) continue;
    const EscapeWordRow& word = *words.words[k];
    if (i == word.rest.size()) return &word;
    if (bytes.ends_after(i)) {
      unknown = true;
      return nullptr;
    }
  }
  return nullptr;
}

// Whether the bytes after a backslash, whose first two the words that
// the first begins admit, may spell one of those words (see
// may_be_escape_word).
bool may_be_admitted_escape_word(const EscapeWords& words, const uint8_t* data, size_t at,
                                 size_t end);

// Whether the bytes after a backslash may spell a control word in force:
// they do, or they end before they tell. data[at] is the byte after the
// backslash, and the bytes before end are shown. Most words that the byte
// begins part from each of them at once, which is told where the word
// is asked for, with no call.
[[gnu::always_inline]] inline bool may_be_escape_word(const EscapeWords& words, const uint8_t* data,
                                                      size_t at, size_t end) {
  const auto has = [](const std::array<uint64_t, 4>& bits, uint8_t byte) {
    return (bits[byte >> 6] >> (byte & 63) & 1) != 0;
  };
  if (at + 1 < end) {
    const uint8_t second = data[at + 1];
    if (!has(words.second[data[at]], second)) return false;
    const size_t group = words.first[data[at]];
    if (at + 2 < end && !has(words.ending_second[group], second) &&
        !has(words.third[group], data[at + 2])) {
      return false;
    }
  }
  return may_be_admitted_escape_word(words, data, at, end);
}

}  // namespace pairscan
