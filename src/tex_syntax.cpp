#include "tex_syntax.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "checker.hpp"
#include "steps.hpp"

namespace pairscan {

namespace {

constexpr Reader::ByteFlags flags_of(std::string_view bytes) {
  Reader::ByteFlags flags{};
  for (const char c : bytes) flags[static_cast<unsigned char>(c)] = true;
  return flags;
}

// The characters a handler reads on to see what follows a control word,
// kept so that all of them can be given back where it is nothing to it.
class ReadAhead {
 public:
  // The most that the callers take: a control word's rest, a few blanks,
  // an environment's name in braces, or the options of \lstinline.
  static constexpr size_t kRoom = 96;

  explicit ReadAhead(Reader& reader) : reader_(reader) {}

  int peek() const { return reader_.peek_char(); }
  int take() {
    const int c = reader_.get_char();
    taken_[count_++] = static_cast<int16_t>(c);
    return c;
  }
  bool take_if(int expected) {
    if (peek() != expected) return false;
    take();
    return true;
  }
  bool take_text(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [this](char c) { return take_if(c); });
  }
  size_t count() const { return count_; }
  void give_back() { give_back_to(0); }
  // Gives back what was taken after the first count characters.
  void give_back_to(size_t count) {
    while (count_ > count) reader_.unget_char(taken_[--count_]);
  }
  void give_back_last() {
    if (count_ > 0) reader_.unget_char(taken_[--count_]);
  }
  bool taken_ends_with(std::string_view text) const {
    return count_ >= text.size() &&
           std::equal(text.begin(), text.end(), taken_.begin() + (count_ - text.size()));
  }

 private:
  Reader& reader_;
  std::array<int16_t, kRoom> taken_;
  size_t count_ = 0;
};

// A letter, or the at sign that macro files use as one: a control word's
// name goes on.
bool continues_control_word(int c) { return is_letter(c) || c == '@'; }

bool is_blank(int c) { return c == ' ' || c == '\t'; }

// The backslash before the escaped character at the reader's position.
Position backslash_before(const Reader& reader) {
  Position at = reader.position;
  --at.offset;
  --at.column;
  at.delimiter = '\\';
  return at;
}

// The name of an environment, in the braces after \begin or \end.
struct EnvironmentName {
  static constexpr size_t kRoom = 24;
  std::array<char, kRoom> text;
  size_t length = 0;
  std::string_view view() const { return {text.data(), length}; }
};

// The bytes of a buffer that a handler's look reads, and how far it has
// read them: where they end, or a carriage return comes, which the reader
// folds, they have run out, and what was taken tells nothing.
struct ShownBytes {
  const uint8_t* data;
  size_t at;
  size_t end;
  bool ran_out = false;
  // Where a look-ahead last gave back the byte it took last: a doubled
  // backslash's second, which the scan loop then reads.
  size_t given_back_at = ~size_t{0};
};

// The bytes of a buffer read as a ReadAhead reads the input: each takes
// from where the shown bytes were read up to, as the reader's look-aheads
// take from where the reader stands, and gives back only what it took.
class BytesAhead {
 public:
  explicit BytesAhead(ShownBytes& shown)
      : data_(shown.data), end_(shown.end), shown_(&shown), from_(shown.at) {}
  int peek() const {
    const size_t at = shown_->at;
    if (at < end_ && data_[at] != '\r') return data_[at];
    shown_->ran_out = true;
    return kEndOfInput;
  }
  // Once the bytes have run out, what is taken tells nothing.
  int take() {
    const int c = peek();
    if (c != kEndOfInput) ++shown_->at;
    return c;
  }
  bool take_if(int expected) {
    if (peek() != expected) return false;
    take();
    return true;
  }
  size_t count() const { return shown_->at - from_; }
  void give_back() { shown_->at = from_; }
  void give_back_last() {
    if (shown_->at > from_) shown_->given_back_at = --shown_->at;
  }
  bool taken_ends_with(std::string_view text) const {
    return count() >= text.size() &&
           std::equal(text.begin(), text.end(), data_ + (shown_->at - text.size()));
  }
  bool ran_out() const { return shown_->ran_out; }
  size_t at() const { return shown_->at; }

 private:
  const uint8_t* data_;
  size_t end_;
  ShownBytes* shown_;
  size_t from_;
};

// Whether a control word and a blank end the bytes from begin up to end:
// 1 or 0, or kNotKnownHere where the bytes before them would tell.
int ends_in_control_word_and_blank(const uint8_t* begin, const uint8_t* end) {
  if (end - begin < 2) return kNotKnownHere;
  const uint8_t* p = end;
  if (!is_blank(p[-1]) || !is_letter(p[-2])) return 0;
  p -= 2;
  while (p != begin && continues_control_word(p[-1])) --p;
  if (p == begin) return kNotKnownHere;
  return p[-1] == '\\' ? 1 : 0;
}

// The shown bytes read as the reader reads its input, for a look that
// reads them as its handler reads the input.
class ShownChars {
 public:
  // The character just read is the byte before the shown ones.
  explicit ShownChars(ShownBytes& shown) : shown_(shown), ahead_(shown), just_read_(shown.at - 1) {}
  int peek_char() const { return ahead_.peek(); }
  int get_char() { return ahead_.take(); }
  // Gives back the byte taken last.
  void unget_char(int) { ahead_.give_back_last(); }
  // Whether a control word and a blank stand right before the character
  // just read (see ends_in_control_word_and_blank).
  bool after_control_word_and_blank() const {
    const uint8_t* const end = shown_.data + just_read_;
    const size_t kept = Reader::kRecentBytes;
    const uint8_t* const begin = just_read_ >= kept ? end - kept : shown_.data;
    const int found = ends_in_control_word_and_blank(begin, end);
    if (found == kNotKnownHere && just_read_ < kept) shown_.ran_out = true;
    return found == 1;
  }

 private:
  ShownBytes& shown_;
  BytesAhead ahead_;
  size_t just_read_;
};

// Takes blanks, an opening brace, a name of no blank, brace, backslash,
// comment sign or line end, and the closing brace.
template <typename Ahead>
bool take_environment_name(Ahead& ahead, EnvironmentName& name) {
  for (int blanks = 0; blanks < 8 && is_blank(ahead.peek()); ++blanks) ahead.take();
  if (!ahead.take_if('{')) return false;
  for (;;) {
    const int c = ahead.peek();
    if (c == '}') {
      ahead.take();
      return name.length != 0;
    }
    if (c == kEndOfInput || is_white(c) || c == '{' || c == '\\' || c == '%' ||
        name.length == EnvironmentName::kRoom) {
      return false;
    }
    name.text[name.length++] = static_cast<char>(ahead.take());
  }
}

// Whether name, or name without the star of its starred form, is one of
// names.
template <size_t N>
bool names_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  if (name.ends_with('*')) name.remove_suffix(1);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Environments whose body is read as it stands, up to the first
// "\end{name}".
constexpr std::array<std::string_view, 8> kVerbatimEnvironments = {
    "verbatim",   "Verbatim", "BVerbatim", "LVerbatim",
    "lstlisting", "minted",   "comment",   "filecontents"};

// Environments whose body is a displayed formula.
constexpr std::array<std::string_view, 7> kMathEnvironments = {
    "equation", "align", "gather", "multline", "eqnarray", "displaymath", "math"};

// Lists whose options may give their labels (enumerate, enumitem's).
constexpr std::array<std::string_view, 1> kLabelledLists = {"enumerate"};

// "environment " and the name, as a report names the region.
struct RegionName {
  std::array<char, 12 + EnvironmentName::kRoom> text;
  size_t length = 0;
  explicit RegionName(std::string_view name) {
    constexpr std::string_view kWord = "environment ";
    std::copy(kWord.begin(), kWord.end(), text.begin());
    std::copy(name.begin(), name.end(), text.begin() + kWord.size());
    length = kWord.size() + name.size();
  }
  std::string_view view() const { return {text.data(), length}; }
};

// Skips a verbatim environment's body and its "\end{name}".
void skip_verbatim_body(Checker& checker, const Position& start, const EnvironmentName& name) {
  static constexpr Reader::ByteFlags kBackslash = flags_of("\\");
  Reader& reader = checker.reader;
  const auto take_if = [&reader](int expected) {
    if (reader.peek_char() != expected) return false;
    reader.get_char();
    return true;
  };
  // The verbatim package allows blanks after \end.
  const auto take_blanks_and = [&reader, &take_if](int expected) {
    while (is_blank(reader.peek_char())) reader.get_char();
    return take_if(expected);
  };
  const std::string_view wanted = name.view();
  for (;;) {
    if (reader.skip_until(kBackslash) == kEndOfInput) {
      report_unclosed_region(checker, start, RegionName(wanted).view());
      return;
    }
    reader.get_char();
    if (take_if('e') && take_if('n') && take_if('d') && take_blanks_and('{') &&
        std::all_of(wanted.begin(), wanted.end(), take_if) && take_if('}')) {
      return;
    }
  }
}

// Takes the options of an enumerate environment where they give its
// labels a closing parenthesis of their own, as "[a)]", "[\qquad i)]" and
// enumitem's "[label=\alph*)]" do: up to the bracket that ends them on
// their line, where the braces pair and more parentheses close than open.
// Any other options are given back.
void take_label_options(ReadAhead& ahead) {
  const size_t before = ahead.count();
  if (!ahead.take_if('[')) return;
  int depth = 0;
  int parentheses = 0;
  for (;;) {
    const int c = ahead.peek();
    if (c == kEndOfInput || c == '\n' || c == '%' || ahead.count() == ReadAhead::kRoom) break;
    ahead.take();
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth < 0) break;
    } else if (c == '(' || c == ')') {
      parentheses += c == '(' ? 1 : -1;
    } else if (c == ']' && depth == 0) {
      if (parentheses < 0) return;
      break;
    }
  }
  ahead.give_back_to(before);
}

void set_opener(TeXFormula& formula, const Position& start, std::string_view opener) {
  formula.open = true;
  formula.start = start;
  formula.opener_length = static_cast<uint8_t>(std::min(opener.size(), formula.opener_text.size()));
  std::copy_n(opener.begin(), formula.opener_length, formula.opener_text.begin());
}

// A formula still open where another of its kind opens, or where the
// displayed formula around it closes, was left open.
void close_as_unclosed(Checker& checker, TeXFormula& formula) {
  if (!formula.open) return;
  report_unclosed_region(checker, formula.start, formula.opener());
  formula.open = false;
}

void open_display_formula(Checker& checker, const Position& start, std::string_view opener) {
  close_as_unclosed(checker, checker.toggles.tex_inline_formula);
  close_as_unclosed(checker, checker.toggles.tex_display_formula);
  set_opener(checker.toggles.tex_display_formula, start, opener);
}

// A displayed formula closes where its own closer stands; any other
// leaves it open.
bool closes_display_formula(const Toggles& toggles, std::string_view opener) {
  const TeXFormula& display = toggles.tex_display_formula;
  return display.open && display.opener() == opener;
}

void close_display_formula(Checker& checker, std::string_view opener) {
  TeXFormula& display = checker.toggles.tex_display_formula;
  if (!closes_display_formula(checker.toggles, opener)) return;
  close_as_unclosed(checker, checker.toggles.tex_inline_formula);
  display.open = false;
}

// Whether c may delimit the argument of \verb or \lstinline, as in
// "\verb|x|": neither a letter nor a blank, a line end, a brace or a
// backslash (those follow \verb where a macro file defines it).
bool delimits_verbatim(int c) {
  return c != kEndOfInput && !continues_control_word(c) && !is_white(c) && c != '{' && c != '}' &&
         c != '\\';
}

// The region's name for a report: the control word and its delimiter.
struct ArgumentName {
  std::array<char, 16> text;
  size_t length = 0;
  ArgumentName(std::string_view word, bool starred, int delimiter) {
    std::copy(word.begin(), word.end(), text.begin());
    length = word.size();
    if (starred) text[length++] = '*';
    text[length++] = static_cast<char>(delimiter);
  }
  std::string_view view() const { return {text.data(), length}; }
};

// Skips an argument that ends on its line: after delimiter, up to the
// same character, or after an opening brace, up to the brace that closes
// it. One that does not end on its line is reported, and skipped up to
// the line end.
void skip_argument_on_line(Checker& checker, const Position& start, std::string_view word,
                           bool starred, int delimiter) {
  Reader& reader = checker.reader;
  if (delimiter == '{') {
    static constexpr Reader::ByteFlags kBraces = flags_of("{}\n");
    for (int depth = 1;;) {
      const int c = reader.skip_until(kBraces);
      if (c == kEndOfInput || c == '\n') break;
      reader.get_char();
      depth += c == '{' ? 1 : -1;
      if (depth == 0) return;
    }
  } else {
    Reader::ByteFlags stops{};
    stops['\n'] = true;
    stops[static_cast<unsigned char>(delimiter)] = true;
    if (reader.skip_until(stops) == delimiter) {
      reader.get_char();
      return;
    }
  }
  report_unclosed_region(checker, start, ArgumentName(word, starred, delimiter).view());
  // The line feed is read here: the argument's last character, were it a
  // backslash, escapes nothing.
  if (reader.peek_char() == '\n') {
    reader.get_char();
    on_newline(checker);
  }
}

// \url, \path and biblatex's \regexp, named word, after their name.
void on_url_like(Checker& checker, const Position& start, std::string_view word) {
  Reader& reader = checker.reader;
  // Only the argument in braces: "\url|" is more often a short verbatim
  // "|\url|" than the argument of url.sty's other form, and TikZ's
  // "\path[" and "\path(" take no verbatim argument.
  if (reader.peek_char() != '{') return;
  skip_argument_on_line(checker, start, word, false, reader.get_char());
}

// Whether a control word and a blank stand right before the character
// just read, among the bytes before it that the reader keeps.
bool after_control_word_and_blank(const Reader& reader) {
  Reader::Recent recent;
  bool from_start = false;
  if (!reader.bytes_before_last(recent, from_start)) return false;
  return ends_in_control_word_and_blank(recent.bytes.data(), recent.bytes.data() + recent.length) ==
         1;
}

// The same for a look, where the shown bytes hold the character just read
// and those before it: where they hold fewer before it than the reader
// keeps and those do not tell, the bytes have run out.
bool after_control_word_and_blank(const ShownChars& chars) {
  return chars.after_control_word_and_blank();
}

// Whether the backquote just read, after before, makes the code of a
// character, as in "\char`\{", "\catcode`\%", "\lccode`\~=`\A",
// "\ifnum\count@<`#2" or "{`a}"; then it reads the character with it, but
// for a brace in a definition's body (in_body).
template <typename Chars>
bool takes_character_code(Chars& reader, int before, bool in_body) {
  const int next = reader.peek_char();
  if (next == '\n' || next == kEndOfInput) return false;
  // After a control word, in an assignment or in a comparison; the code
  // of a control sequence may also stand after the blank that ends a
  // control word ("\expandafter `\pdftexrevision").
  const bool after_command = is_letter(before) || before == '=' || before == '<' || before == '>' ||
                             (next == '\\' && after_control_word_and_blank(reader));
  // "\ifnum`}=0" in a definition's body: the code of a brace, which TeX
  // still counts as a brace of the body ("\iffalse{\fi\ifnum`}=0\fi" holds
  // a pair).
  if (in_body && (next == '{' || next == '}')) return after_command;
  if (next == '\\') {
    // "`\x" with a character after the backslash, but not the second
    // backquote of a quotation ("``\&''"), nor one before a word
    // ("`\LaTeX'"). The escape is read with it, so that no control word
    // that it begins does its work ("\mathcode`\(" opens no formula), but
    // for a second backslash, which the scan loop reads as ever.
    if (!after_command && before == '`') return false;
    reader.get_char();
    const int named = reader.peek_char();
    if (named == kEndOfInput || named == '\n') {
      reader.unget_char('\\');
      return after_command;
    }
    reader.get_char();
    const bool code = after_command || !is_letter(named) || !is_letter(reader.peek_char());
    if (code && named != '\\') return true;
    reader.unget_char(named);
    reader.unget_char('\\');
    return code;
  }
  reader.get_char();
  const int after = reader.peek_char();
  // A macro parameter's code ("`#1"), a whole argument ("{`a}"), or a
  // character that no letter follows ("{ `_ }").
  if (after_command || next == '#' || (before == '{' && after == '}') ||
      (!is_letter(next) && next != '`' && (is_white(after) || after == '}'))) {
    return true;
  }
  reader.unget_char(next);
  return false;
}

// After \@ifnextchar, \kernel@ifnextchar and \@let@token the character
// that they test for is a token, no delimiter: "\@ifnextchar[{...}".
void take_tested_token(Reader& reader) {
  for (int blanks = 0; blanks < 8 && is_blank(reader.peek_char()); ++blanks) reader.get_char();
  const int c = reader.peek_char();
  if (c != kEndOfInput && c != '\n' && c != '\\' && c != '{' && c != '}' && c != '%') {
    reader.get_char();
  }
}

// The most lines from the begin code of an environment's definition to
// the brace of its end code.
constexpr int64_t kEndCodeReach = 60;

// Whether the body of the definition last seen is open: the brace stack
// holds its brace, or for an environment's, the brace of a group opened
// after it at the same depth near it, its end code. With closed, also
// where that brace is the one just taken from the stack.
bool in_definition_body(const Checker& checker, bool closed = false, bool end_code = true) {
  const TeXDefinitionBody& body = checker.toggles.tex_definition;
  const DelimiterStack& braces = checker.stacks.brace_stack;
  const size_t count = braces.count + (closed ? 1u : 0u);
  if (body.offset < 0 || count <= body.index || body.index >= DelimiterStack::kCapacity) {
    return false;
  }
  const Position& brace = braces.entries[body.index];
  return brace.offset == body.offset ||
         (end_code && body.has_end_code && brace.offset > body.offset &&
          brace.line - body.line <= kEndCodeReach);
}

// Notes that the brace at brace opens a definition's body, unless it
// stands in the body of another, whose part it is (in what may be an
// environment's end code, the new one is taken).
void note_definition_body_at(Checker& checker, const Position& brace, bool has_end_code) {
  if (in_definition_body(checker, false, false)) return;
  TeXDefinitionBody& body = checker.toggles.tex_definition;
  body.index = checker.stacks.brace_stack.count;
  body.offset = brace.offset;
  body.line = brace.line;
  body.has_end_code = has_end_code;
}

// The same for the brace after the reader's position.
void note_definition_body(Checker& checker, bool has_end_code = false) {
  Position brace = checker.reader.position;
  ++brace.offset;
  note_definition_body_at(checker, brace, has_end_code);
}

// The same where the brace comes after blanks, or on the next line, as
// input (see ReaderInput) shows it.
template <typename Input>
void note_definition_body_ahead(Input& input, bool has_end_code) {
  auto ahead = input.ahead();
  for (int blanks = 0; blanks < 16 && is_blank(ahead.peek()); ++blanks) ahead.take();
  if (ahead.take_if('\n')) {
    for (int blanks = 0; blanks < 32 && is_blank(ahead.peek()); ++blanks) ahead.take();
  }
  if (ahead.peek() == '{') input.note_body(has_end_code);
  ahead.give_back();
}

// What a handler took of a definition or a comparison. A doubled
// backslash ("\\") taken last is given back to the scan loop, which reads
// the character after it as no escaped one. Ahead is a ReadAhead, or the
// BytesAhead of a handler's look.
template <typename Ahead>
class BasicTokenReader {
 public:
  template <typename... From>
  explicit BasicTokenReader(From&&... from) : ahead_(std::forward<From>(from)...) {}

  Ahead& ahead() { return ahead_; }
  bool has_room() const { return ahead_.count() < ReadAhead::kRoom - 2; }
  int peek() const { return ahead_.peek(); }
  void take() {
    ahead_.take();
    doubled_ = false;
  }
  void skip_blanks() {
    for (int blanks = 0; blanks < 8 && is_blank(peek()) && has_room(); ++blanks) take();
  }

  // A control sequence after its backslash, taken: a control word, or the
  // one character of a control symbol. False where the line ends first.
  bool take_control_sequence_name() {
    const int first = peek();
    if (first == kEndOfInput || first == '\n' || !has_room()) return false;
    const size_t start = ahead_.count();
    take();
    doubled_ = first == '\\';
    if (continues_control_word(first)) {
      while (continues_control_word(peek()) && has_room()) take();
    }
    last_word_length_ = ahead_.count() - start + 1;
    return true;
  }

  // A control sequence, or a character other than a brace, a blank, a
  // comment sign or a line end that refuse says nothing against.
  template <typename Refuse>
  bool take_token(Refuse&& refuse) {
    const int c = peek();
    if (c == '\\') {
      take();
      return take_control_sequence_name();
    }
    if (c == kEndOfInput || is_white(c) || c == '{' || c == '}' || c == '%' || refuse(c) ||
        !has_room()) {
      return false;
    }
    take();
    return true;
  }

  bool ends_in_doubled_backslash() const { return doubled_; }
  // Whether the token taken last is the control word \ and word.
  bool took_word(std::string_view word) const {
    return last_word_length_ == word.size() + 1 && ahead_.taken_ends_with(word) &&
           !continues_control_word(peek());
  }
  // Leaves the rest to the scan loop.
  void finish() {
    if (doubled_) ahead_.give_back_last();
  }
  void give_back() { ahead_.give_back(); }

 private:
  Ahead ahead_;
  bool doubled_ = false;
  size_t last_word_length_ = 0;  // with the backslash
};
using TokenReader = BasicTokenReader<ReadAhead>;

// What the readings of definitions read: the input after the word, for
// their handlers, where the braces of bodies are noted as the reader comes
// to them. Each look-ahead takes from where the reader stands.
class ReaderInput {
 public:
  using Tokens = TokenReader;
  explicit ReaderInput(Checker& checker) : checker_(checker) {}
  int peek() const { return checker_.reader.peek_char(); }
  ReadAhead ahead() { return ReadAhead(checker_.reader); }
  // The brace after the reader's position opens a body.
  void note_body(bool has_end_code) { note_definition_body(checker_, has_end_code); }

 private:
  Checker& checker_;
};

// The same for the look of a handler (see WordLook): the bytes after the
// word, of which each look-ahead takes from where the last one that kept
// what it took left off. A brace of a body is noted where it stands, and
// its handler has no other work where the reading leaves off right before
// it: kNoteAtResume.
class BytesInput {
 public:
  using Tokens = BasicTokenReader<BytesAhead>;
  BytesInput(const uint8_t* data, size_t from, size_t end) : shown_{data, from, end} {}
  int peek() { return BytesAhead(shown_).peek(); }
  BytesAhead ahead() { return BytesAhead(shown_); }
  void note_body(bool) {
    braces_apart_ = braces_apart_ || (noted_ && brace_ != shown_.at);
    brace_ = shown_.at;
    noted_ = true;
  }
  // What the reading tells, where it has left off (see WordLook).
  int outcome(size_t& resume) const {
    if (shown_.ran_out || shown_.given_back_at == shown_.at) return kNotKnownHere;
    if (noted_ && (braces_apart_ || brace_ != shown_.at)) return 1;
    resume = shown_.at;
    return noted_ ? kNoteAtResume : 0;
  }

 private:
  ShownBytes shown_;
  bool noted_ = false;
  size_t brace_ = 0;
  bool braces_apart_ = false;
};

// The name that a definition defines or \let sets: a control sequence
// ("\x", "\(") or an active character ("~").
template <typename Tokens>
bool take_defined_name(Tokens& tokens) {
  tokens.skip_blanks();
  return tokens.take_token([](int) { return false; });
}

// A definition's parameter text, taken up to the brace of its body where
// that stands on the line: its brackets, parentheses and dollar signs
// delimit arguments. Where the line holds no such brace, nothing is
// taken.
template <typename Input>
void take_parameter_text(Input& input) {
  typename Input::Tokens tokens(input.ahead());
  for (;;) {
    const int c = tokens.peek();
    if (c == '{') {
      input.note_body(false);
      tokens.finish();
      return;
    }
    if (c == kEndOfInput || c == '\n' || c == '\r' || c == '}' || c == '%' || !tokens.has_room()) {
      tokens.give_back();
      return;
    }
    tokens.take();
    if (c == '\\' && !tokens.take_control_sequence_name()) {
      tokens.give_back();
      return;
    }
  }
}

// Takes what stands in brackets or braces on the line, with no other
// bracket or brace inside but an escaped one: "[2]", "{\x}", "{name}",
// "{\}}".
template <typename Ahead>
bool take_simple_group(Ahead& ahead, int opener, int closer) {
  if (!ahead.take_if(opener)) return false;
  for (;;) {
    const int c = ahead.peek();
    if (c == '\\' && ahead.count() < ReadAhead::kRoom - 2) {
      ahead.take();
      const int escaped = ahead.peek();
      if (escaped == kEndOfInput || escaped == '\n' || escaped == '\r') return false;
      ahead.take();
      continue;
    }
    if (c == closer) {
      ahead.take();
      return true;
    }
    if (c == kEndOfInput || c == '\n' || c == '\r' || c == '%' || c == '{' || c == '}' ||
        c == '[' || c == ']' || ahead.count() >= ReadAhead::kRoom - 1) {
      return false;
    }
    ahead.take();
  }
}

// A token that a comparison or \let takes: a control sequence, a
// parameter ("#1"), or a bracket, which is one character token.
template <typename Tokens>
bool take_compared_token(Tokens& tokens) {
  tokens.skip_blanks();
  if (tokens.peek() == '#') {
    tokens.take();
    if (is_digit(tokens.peek()) || tokens.peek() == '#') tokens.take();
    return true;
  }
  return tokens.take_token([](int c) { return c != '[' && c != ']' && c != '(' && c != ')'; });
}

// The docstrip guard after "%<" at a line's start, and its closing ">".
// False, with nothing taken, where none stands there.
bool take_docstrip_guard(ReadAhead& ahead, std::array<char, DocstripRun::kRoom>& guard,
                         size_t& length) {
  length = 0;
  for (;;) {
    const int c = ahead.peek();
    if (c == '>') {
      ahead.take();
      return length != 0;
    }
    const bool in_expression = is_letter(c) || is_digit(c) || c == '*' || c == '/' || c == '+' ||
                               c == '-' || c == '!' || c == '&' || c == '|' || c == ',' ||
                               c == '(' || c == ')' || c == '@' || c == '_' || c == '.';
    if (!in_expression || length == guard.size()) return false;
    guard[length++] = static_cast<char>(ahead.take());
  }
}

// The name, the number of arguments and the default of the first of a
// LaTeX definition, and its body.
template <typename Input>
void read_new_command(Input& input, bool environment) {
  if (continues_control_word(input.peek())) return;
  typename Input::Tokens name(input.ahead());
  name.ahead().take_if('*');
  name.skip_blanks();
  if (name.peek() == '\\') {
    name.take();
    if (!name.take_control_sequence_name()) {
      name.give_back();
      return;
    }
  } else if (!take_simple_group(name.ahead(), '{', '}')) {
    name.give_back();
    return;
  }
  name.finish();
  // The number of arguments and the default of the first, where they
  // stand on the line: the body follows them.
  auto arguments = input.ahead();
  if (arguments.peek() == '[' &&
      !(take_simple_group(arguments, '[', ']') &&
        (arguments.peek() != '[' || take_simple_group(arguments, '[', ']')))) {
    arguments.give_back();
    return;
  }
  note_definition_body_ahead(input, environment);
}

// Takes a group of balanced braces on the line: "{m O{x}}".
template <typename Ahead>
bool take_balanced_group(Ahead& ahead) {
  if (!ahead.take_if('{')) return false;
  for (int depth = 1; depth != 0;) {
    const int c = ahead.peek();
    if (c == kEndOfInput || c == '\n' || c == '\r' || c == '%' || c == '\\' ||
        ahead.count() >= ReadAhead::kRoom - 1) {
      return false;
    }
    depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    ahead.take();
  }
  return true;
}

// The name and the argument signature of an xparse definition, and
// its body.
template <typename Input>
void read_document_command(Input& input, bool environment) {
  if (continues_control_word(input.peek())) return;
  typename Input::Tokens name(input.ahead());
  name.skip_blanks();
  if (name.peek() == '\\') {
    name.take();
    if (!name.take_control_sequence_name() || name.ends_in_doubled_backslash()) {
      name.give_back();
      return;
    }
  } else if (!take_simple_group(name.ahead(), '{', '}')) {
    name.give_back();
    return;
  }
  auto signature = input.ahead();
  for (int blanks = 0; blanks < 8 && is_blank(signature.peek()); ++blanks) {
    signature.take();
  }
  if (!take_balanced_group(signature)) {
    signature.give_back();
    return;
  }
  note_definition_body_ahead(input, environment);
}

// Characters that may stand with a bracket in a brace group that holds
// it as text, as listings' "escapeinside={(*@}{@*)}" does.
bool stands_with_lone_bracket(int c) {
  static constexpr Reader::ByteFlags kSigns = flags_of("*@!|+-=:;,./&^_~?");
  return c >= 0 && c < 256 && kSigns[static_cast<unsigned char>(c)];
}

// The most signs that a brace group holds beside its lone bracket.
constexpr size_t kSignsBesideBracket = 3;

// The brace that the bracket just read stands in, where the brace stack
// holds it within a few characters before the bracket (an escaped brace
// is on no stack), and nothing opened after it is open: nullptr where
// there is none.
const Position* brace_just_before(const Checker& checker) {
  const DelimiterStacks& stacks = checker.stacks;
  const DelimiterStack& braces = stacks.brace_stack;
  if (braces.count == 0) return nullptr;
  const Position& brace = braces.entries[braces.count - 1];
  const int64_t distance = checker.reader.position.offset - brace.offset;
  if (distance < 1 || distance > static_cast<int64_t>(kSignsBesideBracket) + 1) return nullptr;
  const DelimiterStack& nesting = stacks.nesting_stack;
  if (checker.settings.nested &&
      (nesting.count == 0 || nesting.entries[nesting.count - 1].offset != brace.offset)) {
    return nullptr;
  }
  return &brace;
}

}  // namespace

bool is_tex_verbatim_environment(std::string_view name) {
  return names_one_of(name, kVerbatimEnvironments);
}

namespace {

// Whether the backquote just read, after before, is a quotation mark, as
// reader shows what follows it; a character code is read with it.
template <typename Chars>
bool backquote_quotes(Chars& reader, int before, bool in_body) {
  // A whole argument, as in \useshorthands{`}.
  if (before == '{' && reader.peek_char() == '}') return false;
  return !takes_character_code(reader, before, in_body);
}

}  // namespace

void on_tex_backquote(Checker& checker) {
  if (checker.settings.ignore_backquote) return;
  Reader& reader = checker.reader;
  const Position at = reader.position;
  const int before = reader.prev_char;
  if (backquote_quotes(reader, before, in_definition_body(checker))) {
    backquote_step(checker, at, before);
  }
}

int tex_backquote_look(const Checker& checker, const uint8_t* data, size_t at, size_t end,
                       int before, size_t& resume) {
  ShownBytes shown{data, at + 1, end};
  ShownChars chars(shown);
  const bool quotes = !checker.settings.ignore_backquote &&
                      backquote_quotes(chars, before, in_definition_body(checker));
  if (shown.ran_out) return kNotKnownHere;
  resume = shown.at;
  return quotes ? kStepAtByte : 0;
}

void tex_backquote_step(Checker& checker, const Position& at, int before) {
  backquote_step(checker, at, before);
}

void on_tex_dollar(Checker& checker) {
  if (checker.settings.ignore_dollar || in_definition_body(checker)) return;
  // A whole argument, as in \def\ans{$}.
  if (checker.reader.prev_char == '{' && checker.reader.peek_char() == '}') return;
  on_dollar(checker);
}

bool tex_closer_alone_in_braces(Checker& checker) {
  // A few characters at most before it, the last of them a sign: "{]}",
  // "{@*)}".
  Reader& reader = checker.reader;
  const Position* brace = brace_just_before(checker);
  if (brace == nullptr || (brace->offset != reader.position.offset - 1 &&
                           !stands_with_lone_bracket(reader.prev_char))) {
    return false;
  }
  return reader.peek_char() == '}';
}

bool tex_closes_label_in_body(Checker& checker) {
  if (checker.stacks.paren_stack.count != 0 || !in_definition_body(checker)) return false;
  const DelimiterStack& nesting = checker.stacks.nesting_stack;
  if (checker.settings.nested &&
      (nesting.count == 0 || nesting.entries[nesting.count - 1].delimiter != '{')) {
    return false;
  }
  Reader& reader = checker.reader;
  Reader::Recent recent;
  bool from_start = false;
  if (!reader.bytes_before_last(recent, from_start) || reader.peek_char() != '}') return false;
  const uint8_t* const begin = recent.bytes.data();
  const uint8_t* p = begin + recent.length;
  if (p == begin) return false;
  --p;
  if (*p == '}') return true;
  // "#1)", "##1)"
  if (is_digit(*p)) return p != begin && p[-1] == '#';
  // "\theenumii)": letters that a backslash begins.
  if (!continues_control_word(*p)) return false;
  while (p != begin && continues_control_word(p[-1])) --p;
  return p != begin && p[-1] == '\\';
}

bool tex_closes_counter_label(Checker& checker) {
  static constexpr std::array<std::string_view, 5> kRepresentations = {"alph", "Alph", "arabic",
                                                                       "roman", "Roman"};
  Reader::Recent recent;
  bool from_start = false;
  if (!checker.reader.bytes_before_last(recent, from_start)) return false;
  std::string_view name(reinterpret_cast<const char*>(recent.bytes.data()), recent.length);
  if (!name.ends_with('*')) return false;
  name.remove_suffix(1);
  return std::any_of(kRepresentations.begin(), kRepresentations.end(), [name](auto word) {
    return name.size() > word.size() && name.ends_with(word) &&
           name[name.size() - word.size() - 1] == '\\';
  });
}

void drop_tex_bracket_alone_in_braces(Checker& checker) {
  DelimiterStacks& stacks = checker.stacks;
  DelimiterStack& nesting = stacks.nesting_stack;
  const DelimiterStack& braces = stacks.brace_stack;
  // Where openers do not nest, the brace pairs with its own opener and
  // fails nothing.
  if (nesting.count < 2 || braces.count == 0) return;
  const Position& bracket = nesting.entries[nesting.count - 1];
  const Position& brace = nesting.entries[nesting.count - 2];
  // The bracket right after the brace, which is the brace group's own
  // (an escaped brace, as in "\{(}", is on no stack).
  if ((bracket.delimiter != '(' && bracket.delimiter != '[') || brace.delimiter != '{' ||
      brace.offset != bracket.offset - 1 ||
      braces.entries[braces.count - 1].offset != brace.offset) {
    return;
  }
  Reader& reader = checker.reader;
  const int64_t between = reader.position.offset - bracket.offset - 1;
  if (between < 0 || between > static_cast<int64_t>(kSignsBesideBracket)) return;
  const auto signs = static_cast<size_t>(between);
  if (signs == 1 && !stands_with_lone_bracket(reader.prev_char)) return;
  if (signs > 1) {
    // The input holds them where the brace is a byte of it; where it is
    // not, they were delivered one by one.
    Reader::Recent before{};
    bool from_start = false;
    const bool in_input = reader.bytes_before_last(before, from_start);
    if (in_input && before.length < signs) return;
    for (size_t back = 1; back <= signs; ++back) {
      const int c =
          in_input ? int{before.bytes[before.length - back]} : reader.delivered_before_last(back);
      if (!stands_with_lone_bracket(c)) return;
    }
  }
  DelimiterStack& own = bracket.delimiter == '(' ? stacks.paren_stack : stacks.bracket_stack;
  if (own.count == 0 || own.entries[own.count - 1].offset != bracket.offset) return;
  --own.count;
  --nesting.count;
}

namespace {

// Whether \begin or \end, next the byte after it, reads nothing: it is
// part of a longer control word, or stands in a definition's body.
bool environment_word_reads_nothing(const Checker& checker, int next) {
  return continues_control_word(next) || in_definition_body(checker);
}

// Whether an environment has work where it begins, by its name: its body
// is verbatim text or a formula, or its options may hold labels.
bool begins_with_work(std::string_view name) {
  return names_one_of(name, kVerbatimEnvironments) || names_one_of(name, kMathEnvironments) ||
         names_one_of(name, kLabelledLists);
}

}  // namespace

void on_tex_begin(Checker& checker, const Position& start) {
  Reader& reader = checker.reader;
  if (environment_word_reads_nothing(checker, reader.peek_char())) return;
  ReadAhead ahead(reader);
  EnvironmentName name;
  if (!take_environment_name(ahead, name)) {
    ahead.give_back();
    return;
  }
  // Any other environment's name is taken whole: its braces pair.
  if (!begins_with_work(name.view())) return;
  if (names_one_of(name.view(), kVerbatimEnvironments)) {
    skip_verbatim_body(checker, start, name);
  } else if (names_one_of(name.view(), kMathEnvironments)) {
    open_display_formula(checker, start, RegionName(name.view()).view());
  } else if (names_one_of(name.view(), kLabelledLists)) {
    take_label_options(ahead);
  }
}

void on_tex_end(Checker& checker, const Position&) {
  Reader& reader = checker.reader;
  if (environment_word_reads_nothing(checker, reader.peek_char())) return;
  ReadAhead ahead(reader);
  EnvironmentName name;
  if (!take_environment_name(ahead, name)) {
    ahead.give_back();
    return;
  }
  close_display_formula(checker, RegionName(name.view()).view());
}

namespace {

// The look of on_tex_begin and on_tex_end at the bytes after their word;
// work tells whether they have work at the name they take.
template <typename HasWork>
int environment_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                     size_t& resume, HasWork&& has_work) {
  ShownBytes shown{data, from, end};
  BytesAhead ahead(shown);
  const int next = ahead.peek();
  if (ahead.ran_out()) return kNotKnownHere;
  if (environment_word_reads_nothing(checker, next)) {
    resume = from;
    return 0;
  }
  EnvironmentName name;
  const bool taken = take_environment_name(ahead, name);
  if (ahead.ran_out()) return kNotKnownHere;
  if (taken && has_work(name.view())) return 1;
  resume = taken ? ahead.at() : from;
  return 0;
}

}  // namespace

int tex_begin_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                   size_t& resume) {
  return environment_look(checker, data, from, end, resume, begins_with_work);
}

int tex_end_look(const Checker& checker, const uint8_t* data, size_t from, size_t end,
                 size_t& resume) {
  return environment_look(checker, data, from, end, resume, [&checker](std::string_view name) {
    return closes_display_formula(checker.toggles, RegionName(name).view());
  });
}

void on_tex_verb(Checker& checker, const Position& start) {
  Reader& reader = checker.reader;
  if (continues_control_word(reader.peek_char()) || in_definition_body(checker)) return;
  ReadAhead ahead(reader);
  const bool starred = ahead.take_if('*');
  const int delimiter = ahead.peek();
  if (!delimits_verbatim(delimiter)) {
    ahead.give_back();
    return;
  }
  reader.get_char();
  skip_argument_on_line(checker, start, "\\verb", starred, delimiter);
}

void on_tex_lstinline(Checker& checker, const Position& start) {
  Reader& reader = checker.reader;
  if (continues_control_word(reader.peek_char()) || in_definition_body(checker)) return;
  ReadAhead ahead(reader);
  // Options in brackets, on the line.
  if (ahead.take_if('[')) {
    while (ahead.peek() != ']') {
      const int c = ahead.peek();
      if (c == kEndOfInput || c == '\n' || ahead.count() == ReadAhead::kRoom - 1) {
        ahead.give_back();
        return;
      }
      ahead.take();
    }
    ahead.take();
  }
  const int delimiter = ahead.peek();
  if (delimiter != '{' && !delimits_verbatim(delimiter)) {
    ahead.give_back();
    return;
  }
  reader.get_char();
  skip_argument_on_line(checker, start, "\\lstinline", false, delimiter);
}

void on_tex_url(Checker& checker, const Position& start) {
  if (!continues_control_word(checker.reader.peek_char())) on_url_like(checker, start, "\\url");
}

void on_tex_path(Checker& checker, const Position& start) {
  if (!continues_control_word(checker.reader.peek_char())) on_url_like(checker, start, "\\path");
}

void on_tex_regexp(Checker& checker, const Position& start) {
  if (!continues_control_word(checker.reader.peek_char())) on_url_like(checker, start, "\\regexp");
}

void on_tex_token_test(Checker& checker, const Position&) {
  if (!continues_control_word(checker.reader.peek_char())) take_tested_token(checker.reader);
}

void on_tex_open_inline_formula(Checker& checker) {
  if (in_definition_body(checker)) return;
  TeXFormula& inline_formula = checker.toggles.tex_inline_formula;
  close_as_unclosed(checker, inline_formula);
  set_opener(inline_formula, backslash_before(checker.reader), "\\(");
}

void on_tex_close_inline_formula(Checker& checker) {
  if (!in_definition_body(checker)) checker.toggles.tex_inline_formula.open = false;
}

void on_tex_open_display_formula(Checker& checker) {
  if (in_definition_body(checker)) return;
  open_display_formula(checker, backslash_before(checker.reader), "\\[");
}

void on_tex_close_display_formula(Checker& checker) {
  if (!in_definition_body(checker)) close_display_formula(checker, "\\[");
}

namespace {

// What \def and its kin read after their word.
template <typename Input>
void read_def(Input& input) {
  if (continues_control_word(input.peek())) return;
  typename Input::Tokens name(input.ahead());
  if (!take_defined_name(name)) {
    name.give_back();
    return;
  }
  const int after = input.peek();
  if (after == '{') input.note_body(false);
  const bool doubled = name.ends_in_doubled_backslash();
  name.finish();
  if (doubled) return;
  // The body may begin on the next line, with no parameter text.
  if (after == '\n' || is_blank(after)) note_definition_body_ahead(input, false);
  take_parameter_text(input);
}

// The look of a definition's handler, which reads as read does.
template <typename Read>
int definition_look(const uint8_t* data, size_t from, size_t end, size_t& resume, Read&& read) {
  BytesInput input(data, from, end);
  read(input);
  return input.outcome(resume);
}

}  // namespace

void on_tex_def(Checker& checker, const Position&) {
  ReaderInput input(checker);
  read_def(input);
}

void on_tex_new_command(Checker& checker, const Position&) {
  ReaderInput input(checker);
  read_new_command(input, false);
}

void on_tex_new_environment(Checker& checker, const Position&) {
  ReaderInput input(checker);
  read_new_command(input, true);
}

void on_tex_document_command(Checker& checker, const Position&) {
  ReaderInput input(checker);
  read_document_command(input, false);
}

void on_tex_document_environment(Checker& checker, const Position&) {
  ReaderInput input(checker);
  read_document_command(input, true);
}

int tex_def_look(const Checker&, const uint8_t* data, size_t from, size_t end, size_t& resume) {
  return definition_look(data, from, end, resume, [](BytesInput& input) { read_def(input); });
}

int tex_new_command_look(const Checker&, const uint8_t* data, size_t from, size_t end,
                         size_t& resume) {
  return definition_look(data, from, end, resume,
                         [](BytesInput& input) { read_new_command(input, false); });
}

int tex_new_environment_look(const Checker&, const uint8_t* data, size_t from, size_t end,
                             size_t& resume) {
  return definition_look(data, from, end, resume,
                         [](BytesInput& input) { read_new_command(input, true); });
}

int tex_document_command_look(const Checker&, const uint8_t* data, size_t from, size_t end,
                              size_t& resume) {
  return definition_look(data, from, end, resume,
                         [](BytesInput& input) { read_document_command(input, false); });
}

int tex_document_environment_look(const Checker&, const uint8_t* data, size_t from, size_t end,
                                  size_t& resume) {
  return definition_look(data, from, end, resume,
                         [](BytesInput& input) { read_document_command(input, true); });
}

void note_tex_definition_body(Checker& checker, const Position& brace) {
  note_definition_body_at(checker, brace, false);
}

void note_tex_environment_body(Checker& checker, const Position& brace) {
  note_definition_body_at(checker, brace, true);
}

void on_tex_delimiter_size(Checker& checker, const Position&) {
  Reader& reader = checker.reader;
  if (continues_control_word(reader.peek_char()) || !in_definition_body(checker)) return;
  TokenReader tokens(reader);
  if (!take_compared_token(tokens)) tokens.give_back();
  tokens.finish();
}

namespace {

// What \let reads after its word: the name it sets, an equals sign and
// the token it takes the meaning of.
template <typename Tokens>
void read_let(Tokens& tokens) {
  if (continues_control_word(tokens.peek())) return;
  if (!take_defined_name(tokens)) {
    tokens.give_back();
    return;
  }
  tokens.skip_blanks();
  if (tokens.peek() == '=') tokens.take();
  take_compared_token(tokens);
  tokens.finish();
}

// What a comparison of two tokens reads after its word, where \noexpand
// before one counts for none.
template <typename Tokens>
void read_token_comparison(Tokens& tokens) {
  if (continues_control_word(tokens.peek())) return;
  for (int compared = 0; compared < 2 && take_compared_token(tokens);) {
    if (!tokens.took_word("noexpand")) ++compared;
  }
  tokens.finish();
}

// The look of a handler that only reads tokens (see WordLook): it reads
// them from the bytes after its word as the handler does; where they do
// not tell, or a doubled backslash given back leaves the scan loop a
// backslash to read, the scan loop reads them itself.
template <typename Read>
int token_reading_look(const uint8_t* data, size_t from, size_t end, size_t& resume, Read&& read) {
  ShownBytes shown{data, from, end};
  BasicTokenReader<BytesAhead> tokens(shown);
  read(tokens);
  if (tokens.ahead().ran_out() || tokens.ends_in_doubled_backslash()) return kNotKnownHere;
  resume = tokens.ahead().at();
  return 0;
}

}  // namespace

void on_tex_let(Checker& checker, const Position&) {
  TokenReader tokens(checker.reader);
  read_let(tokens);
}

int tex_let_look(const Checker&, const uint8_t* data, size_t from, size_t end, size_t& resume) {
  return token_reading_look(data, from, end, resume,
                            [](BasicTokenReader<BytesAhead>& tokens) { read_let(tokens); });
}

void on_tex_token_comparison(Checker& checker, const Position&) {
  TokenReader tokens(checker.reader);
  read_token_comparison(tokens);
}

int tex_token_comparison_look(const Checker&, const uint8_t* data, size_t from, size_t end,
                              size_t& resume) {
  return token_reading_look(data, from, end, resume, [](BasicTokenReader<BytesAhead>& tokens) {
    read_token_comparison(tokens);
  });
}

bool tex_forgives_failed_pop(Checker& checker, const Position& at, const Position* top,
                             int expected) {
  if (!checker.settings.syntax || checker.settings.mode != Mode::kTeX) return false;
  // A closing brace of the body where square brackets that the body opened
  // are open, or where the begin code of an environment closes,
  // parentheses too, which its end code closes: the brace stack gave up
  // the brace, the nesting stack the bracket on its top.
  if (expected != '{') return false;
  TeXDefinitionBody& body = checker.toggles.tex_definition;
  // The brace stack pops first: where it found no brace, the brace ends no
  // body, whatever the nesting stack holds.
  if (top == nullptr) {
    body.unpaired_brace_offset = at.offset;
    return false;
  }
  if (body.unpaired_brace_offset == at.offset) return false;
  DelimiterStacks& stacks = checker.stacks;
  DelimiterStack& nesting = stacks.nesting_stack;
  if (top != &nesting.entries[nesting.count] || !in_definition_body(checker, true)) {
    return false;
  }
  const Position& brace = stacks.brace_stack.entries[stacks.brace_stack.count];
  const bool begin_code = body.has_end_code && brace.offset == body.offset;
  size_t under = nesting.count;
  std::array<uint16_t, 2> taken{};  // square brackets, parentheses
  for (;;) {
    const Position& entry = nesting.entries[under];
    const bool paren = entry.delimiter == '(';
    if (entry.delimiter != '[' && !(paren && begin_code)) break;
    DelimiterStack& own = paren ? stacks.paren_stack : stacks.bracket_stack;
    uint16_t& from_own = taken[paren ? 1 : 0];
    if (entry.offset < body.offset || own.count <= from_own ||
        own.entries[own.count - 1 - from_own].offset != entry.offset || under == 0) {
      return false;
    }
    ++from_own;
    --under;
  }
  const Position& opener = nesting.entries[under];
  if (under == nesting.count || opener.delimiter != '{' || opener.offset != brace.offset) {
    return false;
  }
  stacks.bracket_stack.count = static_cast<uint16_t>(stacks.bracket_stack.count - taken[0]);
  stacks.paren_stack.count = static_cast<uint16_t>(stacks.paren_stack.count - taken[1]);
  nesting.count = static_cast<uint16_t>(under);
  return true;
}

void on_tex_comment(Checker& checker) {
  Reader& reader = checker.reader;
  if (reader.position.column == 1 && reader.peek_char() == '<') {
    ReadAhead ahead(reader);
    ahead.take();
    std::array<char, DocstripRun::kRoom> guard;
    size_t length = 0;
    if (take_docstrip_guard(ahead, guard, length)) {
      DocstripRun& run = checker.toggles.docstrip_run;
      const int64_t line = reader.position.line;
      const bool follows_run = run.last_line == line - 1;
      // "%<*name>" and "%</name>" mark blocks, and the rest of their line
      // is no code. The guard lines right after a block's end stand in
      // for its last lines: the block's guard is the run's.
      const bool block_start = guard[0] == '*';
      const bool block_end = guard[0] == '/';
      const size_t from = block_start || block_end ? 1 : 0;
      const std::string_view expression(guard.data() + from, length - from);
      const DelimiterStack& nesting = checker.stacks.nesting_stack;
      if (block_start) {
        if (follows_run) run.last_line = line;
        run.block_start = reader.position.offset;
      } else if (block_end && !follows_run) {
        // Only a block that leaves an opener open has lines to stand in
        // for.
        const bool leaves_open =
            nesting.count != 0 && nesting.entries[nesting.count - 1].offset > run.block_start;
        run.last_line = leaves_open ? line : -1;
        std::copy(expression.begin(), expression.end(), run.guard.begin());
        run.guard_length = static_cast<uint8_t>(expression.size());
      } else {
        const bool alternative = follows_run && !block_end &&
                                 expression != std::string_view(run.guard.data(), run.guard_length);
        if (!follows_run) {
          std::copy(expression.begin(), expression.end(), run.guard.begin());
          run.guard_length = static_cast<uint8_t>(expression.size());
        }
        run.last_line = line;
        if (!block_end && !alternative) return;
      }
    } else {
      ahead.give_back();
    }
  }
  on_line_comment(checker);
}

}  // namespace pairscan
