// Fuzz target over the checking core. The first bytes of the input choose
// the settings and the reading; the rest is checked as one or two inputs by
// several checkers that must agree byte for byte: the plain byte-at-a-time
// reading, and the fast path with every vector kernel this processor runs.
//
// Input layout:
//   byte 0: bits 0-2 mode (0 none, 1 BibTeX, 2 Lisp, 3 Nroff, 4 Scribe,
//           5 TeX, 6 TeXinfo, 7 none), bit 3 nested off, bit 4 page reset,
//           bit 5 paragraph reset, bits 6-7 quote setting (0 as the mode
//           leaves it, 1 quote check, 2 no quote check, 3 pair_quotes
//           flipped)
//   byte 1: ignore set, one bit each: < \ { ( [ ' $ `
//   byte 2: bit 0 ignore ", bits 1-7 read size (0 the whole buffer, 1-63
//           that many bytes, 64-127 a multiple of 64 up to 4096)
//   byte 3: below 128, the body is split at byte3/128 of its length into
//           two inputs; from 128 up, the whole body is checked twice
//   byte 4: bit 0 empty file label, bit 1 byte columns, bit 2 JSON, bit 3
//           strict, bit 4 the body's bytes are read as places in the rule
//           alphabet (every byte with a rule, the bytes the rules look at
//           around one, and the bytes from 128 up), bit 5 syntax
//   the rest: the body
//
// Besides agreement, each run checks that the second input of a checker
// reports exactly what a fresh checker reports for it, and that the final
// position counts every character of the input.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "checker.hpp"
#include "driver.hpp"
#include "fast/lane.hpp"
#include "options.hpp"
#include "rules.hpp"

namespace {

using pairscan::Checker;
using pairscan::Kernel;
using pairscan::OutputStream;

constexpr size_t kPrefixSize = 5;

int refuse_open(const char*) {
  errno = ENOENT;
  return -1;
}

constexpr pairscan::FileOpener kNoFiles = {refuse_open, refuse_open};

// Storage for one object that is built afresh for every fuzz input without
// going through the allocator each time (a Checker holds its own block of
// input and is about half a megabyte, a FastWing with its blocks about one
// and a half).
template <class T>
class Slot {
 public:
  template <class... Args>
  T& make(Args&&... args) {
    reset();
    object_ = new (storage_) T(std::forward<Args>(args)...);
    return *object_;
  }
  void reset() {
    if (object_ != nullptr) object_->~T();
    object_ = nullptr;
  }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
  T* object_ = nullptr;
};

struct Config {
  uint8_t mode_byte = 0;
  uint8_t ignore_byte = 0;
  uint8_t read_byte = 0;
  uint8_t split_byte = 0;
  uint8_t label_byte = 0;
};

void apply_config(const Config& config, pairscan::Settings& s) {
  switch (config.mode_byte & 7) {
    case 1:
      pairscan::apply_bibtex_preset(s);
      break;
    case 2:
      pairscan::apply_lisp_preset(s);
      break;
    case 3:
      pairscan::apply_nroff_preset(s);
      break;
    case 4:
      pairscan::apply_scribe_preset(s);
      break;
    case 5:
      pairscan::apply_tex_preset(s);
      break;
    case 6:
      pairscan::apply_texinfo_preset(s);
      break;
    default:
      pairscan::reset_settings(s);
      break;
  }
  if (config.mode_byte & 8) s.nested = false;
  if (config.mode_byte & 16) s.no_page_reset = false;
  if (config.mode_byte & 32) s.paragraph_reset = true;
  switch (config.mode_byte >> 6) {
    case 1:
      s.no_quote_check = false;
      break;
    case 2:
      s.no_quote_check = true;
      break;
    case 3:
      s.pair_quotes = !s.pair_quotes;
      break;
  }
  std::string ignore;
  static constexpr char kIgnorable[] = "<\\{([\'$`";
  for (int bit = 0; bit < 8; ++bit) {
    if (config.ignore_byte & (1 << bit)) ignore += kIgnorable[bit];
  }
  if (config.read_byte & 1) ignore += '"';
  if (!ignore.empty()) pairscan::apply_ignore(s, ignore);
  s.byte_columns = (config.label_byte & 2) != 0;
  s.json = (config.label_byte & 4) != 0;
  s.strict = (config.label_byte & 8) != 0;
  s.syntax = (config.label_byte & 32) != 0;
}

// The rule alphabet, the rows' bytes and their context weighing more.
const std::string& rule_alphabet() {
  static const std::string alphabet = [] {
    std::string rules;
    for (const pairscan::RuleRow& row : pairscan::rule_rows()) rules += static_cast<char>(row.byte);
    rules += "aZq09 \t\n\v\f\r?!}st*@\\";
    std::string all;
    for (int copy = 0; copy < 6; ++copy) all += rules;
    for (int b = 128; b < 256; ++b) all += static_cast<char>(b);
    return all;
  }();
  return alphabet;
}

size_t read_size(const Config& config) {
  const unsigned v = config.read_byte >> 1;
  if (v == 0) return pairscan::Reader::kBufferSize;
  if (v < 64) return v;
  return size_t{64} * (v - 63);
}

struct Outcome {
  std::string report[2];
  std::string messages[2];
  int64_t errors[2] = {0, 0};
  pairscan::Position end[2];
};

// How a checker reads: one character at a time, or with the wing and the
// kernel given.
struct Reading {
  bool fast = true;
  Kernel kernel = pairscan::best_kernel();
};

struct Variant {
  const char* name;
  Reading reading;
};

Slot<OutputStream> out_slot;
Slot<OutputStream> err_slot;
Slot<pairscan::FastWing> wing_slot;
Slot<Checker> checker_slot;

// Checks each of the inputs in turn with one checker.
Outcome run_variant(const Config& config, Reading reading, std::string_view label,
                    const std::string_view* inputs, int input_count) {
  Outcome outcome;
  std::string report;
  std::string messages;
  OutputStream& out = out_slot.make(&report);
  OutputStream& err = err_slot.make(&messages);
  pairscan::Hooks hooks;
  if (reading.fast) hooks = wing_slot.make(reading.kernel).hooks();
  Checker& checker = checker_slot.make(out, err, hooks, kNoFiles);
  apply_config(config, checker.settings);
  checker.reader.set_read_size(read_size(config));
  for (int i = 0; i < input_count; ++i) {
    pairscan::check_buffer(checker, label, reinterpret_cast<const uint8_t*>(inputs[i].data()),
                           inputs[i].size());
    out.flush();
    err.flush();
    outcome.report[i] = std::move(report);
    outcome.messages[i] = std::move(messages);
    report.clear();
    messages.clear();
    outcome.errors[i] = checker.error_count;
    outcome.end[i] = checker.reader.position;
  }
  checker_slot.reset();
  wing_slot.reset();
  err_slot.reset();
  out_slot.reset();
  return outcome;
}

void show_text(const char* what, const std::string& text) {
  constexpr size_t kShown = 2000;
  std::fprintf(stderr, "--- %s (%zu bytes)%s:\n%.*s\n", what, text.size(),
               text.size() > kShown ? ", start" : "",
               static_cast<int>(std::min(text.size(), kShown)), text.data());
}

[[noreturn]] void fail_text(const char* what, const char* a_name, const std::string& a,
                            const char* b_name, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::fprintf(stderr, "\n*** %s differ: %s against %s, first difference at byte %zu\n", what,
               a_name, b_name, i);
  show_text(a_name, a);
  show_text(b_name, b);
  std::abort();
}

[[noreturn]] void fail_number(const char* what, const char* a_name, int64_t a, const char* b_name,
                              int64_t b) {
  std::fprintf(stderr, "\n*** %s differ: %s has %lld, %s has %lld\n", what, a_name,
               static_cast<long long>(a), b_name, static_cast<long long>(b));
  std::abort();
}

void compare(const Outcome& a, const char* a_name, const Outcome& b, const char* b_name,
             int input_count) {
  for (int i = 0; i < input_count; ++i) {
    if (a.report[i] != b.report[i]) fail_text("reports", a_name, a.report[i], b_name, b.report[i]);
    if (a.messages[i] != b.messages[i])
      fail_text("messages", a_name, a.messages[i], b_name, b.messages[i]);
    if (a.errors[i] != b.errors[i])
      fail_number("error counts", a_name, a.errors[i], b_name, b.errors[i]);
    if (a.end[i].offset != b.end[i].offset)
      fail_number("end offsets", a_name, a.end[i].offset, b_name, b.end[i].offset);
    if (a.end[i].line != b.end[i].line)
      fail_number("end lines", a_name, a.end[i].line, b_name, b.end[i].line);
    if (a.end[i].column != b.end[i].column)
      fail_number("end columns", a_name, a.end[i].column, b_name, b.end[i].column);
  }
}

struct CharacterCount {
  int64_t characters;
  int64_t line_ends;
  int64_t after_last_line_end;
};

// The characters the reader delivers for text: a carriage return and line
// feed pair counts once. Also counts the line ends, and the characters
// after the last of them.
CharacterCount count_characters(std::string_view text) {
  CharacterCount count{0, 0, 0};
  for (size_t i = 0; i < text.size(); ++i) {
    ++count.characters;
    ++count.after_last_line_end;
    if (text[i] == '\r' || text[i] == '\n') {
      ++count.line_ends;
      count.after_last_line_end = 0;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return count;
}

int64_t count_occurrences(std::string_view text, std::string_view piece) {
  int64_t count = 0;
  for (size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Config config;
  uint8_t prefix[kPrefixSize] = {};
  for (size_t i = 0; i < kPrefixSize && i < size; ++i) prefix[i] = data[i];
  config.mode_byte = prefix[0];
  config.ignore_byte = prefix[1];
  config.read_byte = prefix[2];
  config.split_byte = prefix[3];
  config.label_byte = prefix[4];
  std::string_view body =
      size > kPrefixSize
          ? std::string_view(reinterpret_cast<const char*>(data) + kPrefixSize, size - kPrefixSize)
          : std::string_view();
  static std::string mapped;
  if (config.label_byte & 16) {
    const std::string& alphabet = rule_alphabet();
    mapped.assign(body.size(), ' ');
    for (size_t i = 0; i < body.size(); ++i) {
      mapped[i] = alphabet[static_cast<uint8_t>(body[i]) % alphabet.size()];
    }
    body = mapped;
  }

  std::string_view inputs[2];
  if (config.split_byte < 128) {
    const size_t split = body.size() * config.split_byte / 128;
    inputs[0] = body.substr(0, split);
    inputs[1] = body.substr(split);
  } else {
    inputs[0] = inputs[1] = body;
  }
  const std::string_view label = (config.label_byte & 1) ? std::string_view() : "in.tex";

  const Outcome plain = run_variant(config, Reading{false, Kernel::kScalar}, label, inputs, 2);

  static const Variant fast_variants[] = {
      {"fast scalar", Reading{true, Kernel::kScalar}},
      {"fast ssse3", Reading{true, Kernel::kSsse3}},
      {"fast avx2", Reading{true, Kernel::kAvx2}},
  };
  for (const Variant& variant : fast_variants) {
    if (!pairscan::kernel_supported(variant.reading.kernel)) continue;
    const Outcome fast = run_variant(config, variant.reading, label, inputs, 2);
    compare(plain, "plain", fast, variant.name, 2);
  }
  // The default options choose the best kernel; already covered above,
  // but the default path is checked as used.
  {
    const Outcome fast = run_variant(config, Reading{}, label, inputs, 2);
    compare(plain, "plain", fast, "fast default", 2);
  }

  // Nothing of one input may show in the next one's report, apart from a
  // pushback warning that is still armed off by the first.
  if (plain.report[0].find(":pushback buffer overflowed ") == std::string::npos) {
    const Outcome fresh =
        run_variant(config, Reading{false, Kernel::kScalar}, label, &inputs[1], 1);
    if (fresh.report[0] != plain.report[1])
      fail_text("second-input reports", "fresh checker", fresh.report[0], "second input",
                plain.report[1]);
    if (fresh.messages[0] != plain.messages[1])
      fail_text("second-input messages", "fresh checker", fresh.messages[0], "second input",
                plain.messages[1]);
    if (fresh.errors[0] != plain.errors[1] - plain.errors[0])
      fail_number("second-input error counts", "fresh checker", fresh.errors[0], "second input",
                  plain.errors[1] - plain.errors[0]);
  }

  // The counters only grow, and the end position counts every character.
  if (plain.errors[0] < 0 || plain.errors[1] < plain.errors[0])
    fail_number("error counts", "first input", plain.errors[0], "second input", plain.errors[1]);
  // A JSON report marks exactly the lines that were counted. Strings are
  // escaped, so the member's text appears nowhere else.
  if ((config.label_byte & 4) != 0) {
    for (int i = 0; i < 2; ++i) {
      const int64_t marked = count_occurrences(plain.report[i], ",\"counted\":true,");
      const int64_t counted = plain.errors[i] - (i == 0 ? 0 : plain.errors[0]);
      if (marked != counted)
        fail_number("lines marked counted and the error count", "report", marked, "checker",
                    counted);
    }
  }
  for (int i = 0; i < 2; ++i) {
    const CharacterCount count = count_characters(inputs[i]);
    if (plain.end[i].offset != count.characters)
      fail_number("end offset and character count", "reader", plain.end[i].offset, "input",
                  count.characters);
    if (plain.end[i].line != count.line_ends + 1)
      fail_number("end line and line count", "reader", plain.end[i].line, "input",
                  count.line_ends + 1);
    // Where a tab takes one column, the column counts the characters of
    // the last line.
    if ((config.label_byte & 2) != 0 && plain.end[i].column != count.after_last_line_end)
      fail_number("end column and characters on the last line", "reader", plain.end[i].column,
                  "input", count.after_last_line_end);
  }
  return 0;
}
