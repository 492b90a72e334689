#include "rules.hpp"

#include <algorithm>
#include <cstring>

#include "bibtex_syntax.hpp"
#include "handlers.hpp"
#include "lisp_syntax.hpp"
#include "nroff_syntax.hpp"
#include "stacks.hpp"
#include "syntax.hpp"
#include "tex_syntax.hpp"
#include "texinfo_syntax.hpp"

namespace pairscan {

namespace {

constexpr ModeSet kBibTeX = mode_bit(Mode::kBibTeX);
constexpr ModeSet kLisp = mode_bit(Mode::kLisp);
constexpr ModeSet kNroff = mode_bit(Mode::kNroff);
constexpr ModeSet kScribe = mode_bit(Mode::kScribe);
constexpr ModeSet kTeXinfo = mode_bit(Mode::kTeXinfo);
constexpr ModeSet kScribeLike = kScribe | kTeXinfo;
constexpr ModeSet kProse = mode_bit(Mode::kNone);
constexpr ModeSet kTeX = mode_bit(Mode::kTeX);
constexpr ModeSet kTeXText = kTeX | kBibTeX;

constexpr ModeSet all_but(ModeSet modes) { return static_cast<ModeSet>(kAllModes & ~modes); }

// An escape of Nroff whose argument holds no delimiters, which the fast
// path takes in stride where the handler's look says so.
constexpr RuleRow nroff_escape_row(uint8_t byte) {
  return syntax_escape_row(byte, kNroff, on_nroff_escape, nullptr, nroff_escape_look);
}

// A row whose byte the fast path takes as action says.
constexpr RuleRow lane_row(RuleRow row, LaneAction action) {
  row.action = action;
  return row;
}

// A row whose byte the fast path takes where the look of its handler says
// that it has no work, or only its step (see ByteStep).
constexpr RuleRow looked_row(RuleRow row, ByteLook look, ByteStep step = nullptr) {
  row.action = LaneAction::kLooked;
  row.look = look;
  row.step = step;
  return row;
}

using S = Settings;
using A = LaneAction;
using E = EscapeKind;

// byte, modes, switch, handler, fast-path action, pairing role, escape,
// positional, what it does after a backslash, the switch that takes it from
// the fast path.
constexpr RuleRow kRows[] = {
    {'(', kAllModes, &S::ignore_paren, on_open_paren, A::kOpenParen, PairingRole(kOpener + 0)},
    {'[', kAllModes, &S::ignore_bracket, on_open_bracket, A::kOpenBracket,
     PairingRole(kOpener + 1)},
    {'{', kAllModes, &S::ignore_brace, on_open_brace, A::kOpenBrace, PairingRole(kOpener + 2)},
    {'<', kAllModes, &S::ignore_angle, on_open_angle, A::kOpenAngle, PairingRole(kOpener + 3)},
    {')', kAllModes, &S::ignore_paren, on_close_paren, A::kCloseParen, PairingRole(kCloser + 0)},
    {']', kAllModes, &S::ignore_bracket, on_close_bracket, A::kCloseBracket,
     PairingRole(kCloser + 1)},
    {'}', kAllModes, &S::ignore_brace, on_close_brace, A::kCloseBrace, PairingRole(kCloser + 2)},
    {'>', kAllModes, &S::ignore_angle, on_close_angle, A::kCloseAngle, PairingRole(kCloser + 3)},
    // Lisp's quote operator leaves the stacks alone whatever they hold.
    {'\'', kLisp, &S::ignore_apostrophe, on_apostrophe, A::kApostrophe, kQuoteOperator},
    {'\'', all_but(kLisp), &S::ignore_apostrophe, on_apostrophe, A::kApostrophe, kBreaks},
    {'`', kAllModes, &S::ignore_backquote, on_backquote, A::kBackquote, kBreaks},
    // Outside BibTeX a double quote works on its own stack alone, which the
    // fast path brings up to date where it needs to.
    {'"', kBibTeX, &S::ignore_double_quote, on_double_quote, A::kDoubleQuote, kBreaks},
    {'"', all_but(kBibTeX), &S::ignore_double_quote, on_double_quote, A::kDoubleQuote,
     kCountedQuote},
    {'$', kAllModes, &S::ignore_dollar, on_dollar, A::kStop, kBreaks},
    {'\f', kAllModes, &S::no_page_reset, on_form_feed, A::kStop, kBreaks},
    // Where tabs take a column, whether an at sign stands after nothing but
    // tabs is known to the reader alone.
    {'@', kBibTeX, &S::ignore_at, on_at, A::kAtSign, kBreaks, E::kNone, false, nullptr,
     &S::byte_columns},
    {'@', all_but(kBibTeX), &S::ignore_at, on_at, A::kStop, kBreaks},
    // An at sign escapes in Scribe and Texinfo, where it has no work of its
    // own.
    {'@', kScribeLike, nullptr, nullptr, A::kStop, kLoneEscape, E::kAtSign},
    {'\\', kAllModes, &S::ignore_backslash, nullptr, A::kBackslash, kEscape, E::kBackslash},
    // A backslash, "*" and "(" begin a string reference in Nroff.
    {'*', kNroff, nullptr, nullptr, A::kStop, kBreaks, E::kNone, false, on_string_reference},
    // A line feed reaches on_newline whatever the settings; line ends and
    // tabs change the position in ways a bulk skip does not follow.
    {'\n', kAllModes, nullptr, nullptr, A::kLineFeed, kBreaks, E::kNone, true},
    {'\r', kAllModes, nullptr, nullptr, A::kStop, kBreaks, E::kNone, true},
    // A tab that takes one column is like any other byte.
    {'\t', kAllModes, &S::byte_columns, nullptr, A::kTab, kNeutral, E::kNone, true},

    // The syntax that -syntax reads, language by language.

    // -syntax: prose
    lane_row(syntax_row('<', kProse, on_prose_less_than, &S::ignore_angle),
             A::kOpenAngleBeforeWord),
    lane_row(syntax_row('>', kProse, on_prose_greater_than, &S::ignore_angle),
             A::kCloseAngleInnermost),
    syntax_row('`', kProse, on_prose_backquote, &S::ignore_backquote),
    syntax_escape_row('`', kProse, on_prose_escaped_backquote),
    // An emoticon's mouth (":-(") opens nothing.
    {.byte = '(',
     .modes = kProse,
     .ignored_by = &S::ignore_paren,
     .handler = nullptr,
     .action = A::kStop,
     .pairing = kBreaks,
     .needs = &S::syntax,
     .may_end_emoticon = true},
    // groff's named characters, which files about it quote.
    syntax_escape_row('[', kProse, on_prose_escaped_bracket),
    syntax_row('"', kProse, on_prose_double_quote, &S::ignore_double_quote),

    // -syntax: TeX
    // Where BibTeX's field values hold TeX, what TeX reads alike holds
    // there too; "%" and the environments belong to TeX documents alone.
    // Docstrip's guard lines ("%<class>code") hold code.
    line_comment_row('%', kTeX, on_tex_comment),
    // Babel's shorthands ("a, "|, "~, "=, "") and relations.
    syntax_row('"', kTeX, nullptr),
    syntax_row('<', kTeXText, nullptr),
    syntax_row('>', kTeXText, nullptr),
    looked_row(syntax_row('`', kTeXText, on_tex_backquote), tex_backquote_look, tex_backquote_step),
    syntax_row('$', kTeXText, on_tex_dollar),
    syntax_escape_row('(', kTeXText, on_tex_open_inline_formula),
    syntax_escape_row(')', kTeXText, on_tex_close_inline_formula),
    syntax_escape_row('[', kTeXText, on_tex_open_display_formula),
    syntax_escape_row(']', kTeXText, on_tex_close_display_formula),

    // -syntax: BibTeX
    // Outside every pair of braces, that is outside entries, BibTeX reads
    // the text as a comment; only braces count there, since a stray one
    // shows an entry closed too soon or opened wrong.
    {.byte = '{',
     .modes = kBibTeX,
     .ignored_by = &S::ignore_brace,
     .handler = on_bibtex_open_brace,
     .action = A::kStop,
     .pairing = kBreaks,
     .needs = &S::syntax,
     .delimits_entries = true},
    // The closing brace of an entry may show a field damaged.
    {.byte = '}',
     .modes = kBibTeX,
     .ignored_by = &S::ignore_brace,
     .handler = on_bibtex_close_brace,
     .action = A::kStop,
     .pairing = kBreaks,
     .needs = &S::syntax},
    // A dollar outside entries is text, as the other delimiters are.
    syntax_row('$', kBibTeX, on_bibtex_dollar),
    // A quotation may close with a quotation mark of UTF-8.
    syntax_row('`', kBibTeX, on_bibtex_backquote),
    // Outside field values a percent sign begins a comment line.
    syntax_row('%', kBibTeX, on_bibtex_percent),
    // "@comment" starts no entry; what it holds is a comment.
    {.byte = '@',
     .modes = kBibTeX,
     .ignored_by = &S::ignore_at,
     .handler = on_bibtex_at_sign,
     .action = A::kStop,
     .pairing = kBreaks,
     .needs = &S::syntax,
     .at_sign_work = AtSignWork::kBibTeXComment},

    // -syntax: Lisp
    line_comment_row(';', kLisp),
    text_string_row(kLisp, on_lisp_string),
    syntax_row('#', kLisp, on_lisp_sharp_sign),
    syntax_row('?', kLisp, on_lisp_character),
    // Quote and quasiquote, "#'" among them, are operators, never quotation
    // marks.
    syntax_row('\'', kLisp, nullptr),
    syntax_row('`', kLisp, nullptr),

    // -syntax: Nroff
    escape_comment_row('"', kNroff),
    escape_comment_row('#', kNroff),
    // The escapes whose arguments hold no delimiters.
    nroff_escape_row('('),
    nroff_escape_row('['),
    nroff_escape_row('*'),
    nroff_escape_row('$'),
    nroff_escape_row('A'),
    nroff_escape_row('b'),
    nroff_escape_row('B'),
    nroff_escape_row('C'),
    nroff_escape_row('D'),
    syntax_escape_row('e', kNroff, on_nroff_printed_backslash, nullptr,
                      nroff_printed_backslash_look),
    nroff_escape_row('F'),
    nroff_escape_row('g'),
    nroff_escape_row('h'),
    nroff_escape_row('H'),
    nroff_escape_row('k'),
    nroff_escape_row('l'),
    nroff_escape_row('L'),
    nroff_escape_row('m'),
    nroff_escape_row('M'),
    nroff_escape_row('n'),
    nroff_escape_row('N'),
    nroff_escape_row('o'),
    nroff_escape_row('O'),
    nroff_escape_row('R'),
    nroff_escape_row('s'),
    nroff_escape_row('S'),
    nroff_escape_row('v'),
    nroff_escape_row('V'),
    nroff_escape_row('w'),
    nroff_escape_row('x'),
    nroff_escape_row('X'),
    nroff_escape_row('Y'),
    nroff_escape_row('Z'),
    // Quotes are `` and '', or ` and ', and a straight apostrophe that
    // closes nothing is none; an apostrophe or a period that begins a line
    // is a control character.
    looked_row(syntax_row('\'', kNroff, on_nroff_apostrophe), nroff_apostrophe_look),
    syntax_row('`', kNroff, on_nroff_backquote),
    line_start_row('.', kNroff, on_nroff_period, LineStartWork::kNroffRequest),
    // A double quote groups the arguments of a macro; "<" and ">" are text.
    syntax_row('"', kNroff, nullptr),
    syntax_row('<', kNroff, nullptr),
    syntax_row('>', kNroff, nullptr),

    // -syntax: Texinfo and Scribe
    // An at sign that an at sign escapes stands for itself.
    syntax_escape_row('@', kScribeLike, nullptr, on_doubled_at_sign),
    // Angle brackets are no delimiters: Texinfo has no markup in them, and
    // its code is full of comparisons.
    syntax_row('<', kTeXinfo, nullptr),
    syntax_row('>', kTeXinfo, nullptr),
    // The letters that begin the commands with work (see
    // texinfo_command_has_work), which the fast path looks for after an at
    // sign.
    {.byte = '@',
     .modes = kTeXinfo,
     .ignored_by = nullptr,
     .handler = nullptr,
     .action = A::kAtSign,
     .pairing = kBreaks,
     .needs = &S::syntax,
     .at_sign_work = AtSignWork::kTexinfoCommand},
    syntax_escape_row('a', kTeXinfo, nullptr, on_texinfo_command),
    syntax_escape_row('c', kTeXinfo, nullptr, on_texinfo_command),
    syntax_escape_row('e', kTeXinfo, nullptr, on_texinfo_command),
    syntax_escape_row('i', kTeXinfo, nullptr, on_texinfo_command),
    syntax_escape_row('k', kTeXinfo, nullptr, on_texinfo_command),
    syntax_escape_row('l', kTeXinfo, nullptr, on_texinfo_command),
    syntax_escape_row('r', kTeXinfo, nullptr, on_texinfo_command),
    syntax_escape_row('s', kTeXinfo, nullptr, on_texinfo_command),
    syntax_escape_row('t', kTeXinfo, nullptr, on_texinfo_command),
    syntax_escape_row('v', kTeXinfo, nullptr, on_texinfo_command),
    syntax_escape_row('w', kTeXinfo, nullptr, on_texinfo_command),
    {.byte = '@',
     .modes = kScribe,
     .ignored_by = nullptr,
     .handler = nullptr,
     .action = A::kAtSign,
     .pairing = kBreaks,
     .needs = &S::syntax,
     .at_sign_work = AtSignWork::kScribeCommand},
    syntax_escape_row('b', kScribe, nullptr, on_scribe_command),
    syntax_escape_row('B', kScribe, nullptr, on_scribe_command),
    syntax_escape_row('c', kScribe, nullptr, on_scribe_command),
    syntax_escape_row('C', kScribe, nullptr, on_scribe_command),
};

// first, the rest of the word, modes, handler; the words of one first byte
// follow each other.
constexpr EscapeWordRow kEscapeWords[] = {
    // -syntax: TeX
    // Of two words of which one begins the other, the longer comes first.
    {'b', "egin", kTeX, on_tex_begin, tex_begin_look},
    {'e', "nd", kTeX, on_tex_end, tex_end_look},
    {'e', "def", kTeX, on_tex_def, tex_def_look, note_tex_definition_body},
    {'v', "erb", kTeXText, on_tex_verb},
    {'l', "stinline", kTeX, on_tex_lstinline},
    {'l', "et", kTeX, on_tex_let, tex_let_look},
    {'l', "eft", kTeX, on_tex_delimiter_size},
    {'u', "rl", kTeX, on_tex_url},
    // -syntax: BibTeX, whose fields may break a URL over lines.
    {'u', "rl", kBibTeX, on_bibtex_url},
    {'p', "ath", kTeXText, on_tex_path},
    {'p', "rotected@edef", kTeX, on_tex_def, tex_def_look, note_tex_definition_body},
    {'p', "rotected@xdef", kTeX, on_tex_def, tex_def_look, note_tex_definition_body},
    {'p', "rovidecommand", kTeX, on_tex_new_command, tex_new_command_look,
     note_tex_definition_body},
    {'p', "roviderobustcmd", kTeX, on_tex_new_command, tex_new_command_look,
     note_tex_definition_body},
    // Macro files test for brackets as tokens.
    {'@', "ifnextchar", kTeX, on_tex_token_test},
    {'@', "let@token", kTeX, on_tex_token_test},
    {'k', "ernel@ifnextchar", kTeX, on_tex_token_test},
    {'i', "fnextchar", kTeX, on_tex_token_test},
    // Comparisons of tokens.
    {'i', "fx", kTeX, on_tex_token_comparison, tex_token_comparison_look},
    {'i', "fcat", kTeX, on_tex_token_comparison, tex_token_comparison_look},
    {'i', "f", kTeX, on_tex_token_comparison, tex_token_comparison_look},
    // Definitions: the name, the parameter text and the body.
    {'d', "ef", kTeX, on_tex_def, tex_def_look, note_tex_definition_body},
    {'g', "def", kTeX, on_tex_def, tex_def_look, note_tex_definition_body},
    {'x', "def", kTeX, on_tex_def, tex_def_look, note_tex_definition_body},
    {'n', "ewcommand", kTeX, on_tex_new_command, tex_new_command_look, note_tex_definition_body},
    {'n', "ewrobustcmd", kTeX, on_tex_new_command, tex_new_command_look, note_tex_definition_body},
    {'n', "ewenvironment", kTeX, on_tex_new_environment, tex_new_environment_look,
     note_tex_environment_body},
    {'r', "enewcommand", kTeX, on_tex_new_command, tex_new_command_look, note_tex_definition_body},
    {'r', "enewrobustcmd", kTeX, on_tex_new_command, tex_new_command_look,
     note_tex_definition_body},
    {'r', "enewenvironment", kTeX, on_tex_new_environment, tex_new_environment_look,
     note_tex_environment_body},
    {'r', "ight", kTeX, on_tex_delimiter_size},
    {'r', "egexp", kTeX, on_tex_regexp},
    {'D', "eclareRobustCommand", kTeX, on_tex_new_command, tex_new_command_look,
     note_tex_definition_body},
    {'D', "eclareDocumentCommand", kTeX, on_tex_document_command, tex_document_command_look,
     note_tex_definition_body},
    {'N', "ewDocumentCommand", kTeX, on_tex_document_command, tex_document_command_look,
     note_tex_definition_body},
    {'N', "ewDocumentEnvironment", kTeX, on_tex_document_environment, tex_document_environment_look,
     note_tex_environment_body},
    {'R', "enewDocumentCommand", kTeX, on_tex_document_command, tex_document_command_look,
     note_tex_definition_body},
    {'R', "enewDocumentEnvironment", kTeX, on_tex_document_environment,
     tex_document_environment_look, note_tex_environment_body},
    // -syntax: Nroff
    // A font change holds a bracket where its name has two characters or
    // more, italics may begin a quoted word of characters or show
    // delimiters, and so may bold where a delimiter follows; other font
    // changes are taken in stride.
    {'f', "(", kNroff, on_nroff_font_name, nroff_font_name_look},
    {'f', "[", kNroff, on_nroff_font_name, nroff_font_name_look},
    {'f', "I", kNroff, on_nroff_italics, nroff_italics_look},
    {'f', "B(", kNroff, on_nroff_bold_delimiter},
    {'f', "B)", kNroff, on_nroff_bold_delimiter},
    {'f', "B[", kNroff, on_nroff_bold_delimiter},
    {'f', "B]", kNroff, on_nroff_bold_delimiter},
    {'f', "B{", kNroff, on_nroff_bold_delimiter},
    {'f', "B}", kNroff, on_nroff_bold_delimiter},
    {'f', "B`", kNroff, on_nroff_bold_delimiter},
};

}  // namespace

void do_nothing(Checker&) {}

std::span<const EscapeWordRow> escape_word_rows() { return kEscapeWords; }

std::span<const RuleRow> rule_rows() { return kRows; }

bool row_applies(const RuleRow& row, const Settings& settings) {
  return (row.modes & mode_bit(settings.mode)) != 0 &&
         (row.ignored_by == nullptr || !(settings.*row.ignored_by)) &&
         (row.needs == nullptr || settings.*row.needs);
}

void derive_input_rules(const Settings& settings, InputRules& rules) {
  rules.dispatch.fill(do_nothing);
  rules.action.fill(LaneAction::kStop);
  rules.pairing.fill(kBreaks);
  rules.looked_at.fill(false);
  rules.escape.fill(EscapeKind::kNone);
  rules.after_backslash.fill(nullptr);
  rules.after_at_sign.fill(nullptr);
  rules.breaks_escape.fill(false);
  rules.backslash = rules.at_sign = InputRules::kNoCharacter;
  rules.entry_kind = -1;
  rules.at_sign_work = AtSignWork::kNone;
  rules.line_start_work = LineStartWork::kAll;
  rules.after_backslash_action.fill(LaneAction::kStop);
  rules.after_backslash_look.fill(nullptr);
  rules.look.fill(nullptr);
  rules.step.fill(nullptr);
  rules.emoticon_opener = InputRules::kNoCharacter;
  std::array<bool, 256> positional{};
  for (const RuleRow& row : kRows) {
    if (!row_applies(row, settings)) continue;
    const uint8_t b = row.byte;
    if (row.takes_over) {
      rules.dispatch[b] = do_nothing;
      rules.action[b] = LaneAction::kStop;
      rules.pairing[b] = kBreaks;
      rules.looked_at[b] = false;
      if (rules.backslash == b) rules.backslash = InputRules::kNoCharacter;
      if (rules.at_sign == b) rules.at_sign = InputRules::kNoCharacter;
      rules.escape[b] = EscapeKind::kNone;
      rules.look[b] = nullptr;
      rules.step[b] = nullptr;
      positional[b] = false;
    }
    if (row.handler != nullptr) rules.dispatch[b] = row.handler;
    if (row.after_backslash != nullptr) rules.after_backslash[b] = row.after_backslash;
    if (row.after_at_sign != nullptr) rules.after_at_sign[b] = row.after_at_sign;
    const bool lane_off = row.lane_off_by != nullptr && settings.*row.lane_off_by;
    if (row.action != LaneAction::kStop && !lane_off) rules.action[b] = row.action;
    if (row.look != nullptr) rules.look[b] = row.look;
    if (row.step != nullptr) rules.step[b] = row.step;
    if (row.pairing != kBreaks) rules.pairing[b] = row.pairing;
    if (row.escape != EscapeKind::kNone) rules.escape[b] = row.escape;
    if (row.escape == EscapeKind::kBackslash) rules.backslash = b;
    if (row.escape == EscapeKind::kAtSign) rules.at_sign = b;
    rules.breaks_escape[b] =
        rules.after_backslash[b] != nullptr || rules.after_at_sign[b] != nullptr;
    const PairingRole role = rules.pairing[b];
    if (row.delimits_entries && role >= kOpener && role < kCloser) {
      rules.entry_kind = static_cast<int8_t>(role - kOpener);
    }
    if (row.at_sign_work != AtSignWork::kNone) rules.at_sign_work = row.at_sign_work;
    if (row.may_end_emoticon) rules.emoticon_opener = b;
    if (row.action == LaneAction::kLineStart) rules.line_start_work = row.line_start_work;
    if (row.after_backslash != nullptr) {
      rules.after_backslash_action[b] = row.after_backslash_action;
      rules.after_backslash_look[b] = row.after_backslash_look;
    }
    positional[b] = positional[b] || row.positional;
    rules.looked_at[b] = rules.looked_at[b] || row.handler != nullptr ||
                         row.escape != EscapeKind::kNone || row.positional;
  }
  for (size_t b = 0; b < 256; ++b) {
    rules.plain_after_escape[b] =
        !positional[b] && rules.escape[b] != EscapeKind::kAtSign && !rules.breaks_escape[b];
  }
  EscapeWords& words = rules.escape_words;
  words = EscapeWords{};
  for (const EscapeWordRow& word : kEscapeWords) {
    if (!settings.syntax || (word.modes & mode_bit(settings.mode)) == 0 ||
        rules.backslash != '\\') {
      continue;
    }
    if (!words.begun_by[word.first]) words.first[word.first] = static_cast<uint8_t>(words.count);
    const size_t start = std::min(word.rest.size(), sizeof(uint64_t));
    const std::array<uint8_t, sizeof(uint64_t)> all_of_them = {0xff, 0xff, 0xff, 0xff,
                                                               0xff, 0xff, 0xff, 0xff};
    std::memcpy(&words.rest_start[words.count], word.rest.data(), start);
    std::memcpy(&words.rest_start_mask[words.count], all_of_them.data(), start);
    words.words[words.count++] = &word;
    words.begun_by[word.first] = true;
    const auto add = [](std::array<uint64_t, 4>& bits, char c) {
      const auto byte = static_cast<uint8_t>(c);
      bits[byte >> 6] |= uint64_t{1} << (byte & 63);
    };
    add(words.second[word.first], word.rest[0]);
    const size_t group = words.first[word.first];
    if (word.rest.size() == 1) {
      add(words.ending_second[group], word.rest[0]);
    } else {
      add(words.third[group], word.rest[1]);
    }
    rules.breaks_escape[word.first] = true;
    rules.plain_after_escape[word.first] = false;
  }
  rules.empty_lines_quiet = empty_lines_do_nothing(settings);
  rules.tabs_take_one = settings.byte_columns;
}

bool may_be_admitted_escape_word(const EscapeWords& words, const uint8_t* data, size_t at,
                                 size_t end) {
  const EscapeWordBytes bytes(data, at, end);
  const uint8_t first = bytes.first();
  for (size_t k = words.first[first]; k < words.count && words.words[k]->first == first; ++k) {
    const size_t i = bytes.spelled_rest(words, k);
    if (i == EscapeWordBytes::kParts) continue;
    if (bytes.ends_after(i)) return true;
    const EscapeWordRow& word = *words.words[k];
    if (i == word.rest.size() &&
        !(is_whole_tex_word(word) && continues_tex_control_word(bytes.after(i)))) {
      return true;
    }
  }
  return false;
}

}  // namespace pairscan
