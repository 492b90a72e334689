#include "driver.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "checker.hpp"
#include "handlers.hpp"
#include "options.hpp"
#include "texts.hpp"

namespace pairscan {

namespace {

constexpr size_t kFileLabelLimit = 1024;

int open_file_for_reading(const char* name) { return ::open(name, O_RDONLY | O_CLOEXEC); }

int open_file_for_writing(const char* name) {
  return ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

void set_input_name(Checker& checker, std::string_view name) {
  checker.input_name = name;
  checker.file_label =
      name.size() > kFileLabelLimit ? name.substr(name.size() - kFileLabelLimit) : name;
}

bool same_regular_file(const struct stat& input, int fd) {
  struct stat output;
  return fd >= 0 && ::fstat(fd, &output) == 0 && S_ISREG(output.st_mode) &&
         output.st_dev == input.st_dev && output.st_ino == input.st_ino;
}

// An input that is the file a stream writes to would be read while its own
// report grows; it is skipped, as cat skips an input that is its output.
bool is_an_output(const Checker& checker, int fd) {
  struct stat input;
  if (::fstat(fd, &input) != 0 || !S_ISREG(input.st_mode)) return false;
  return same_regular_file(input, checker.report_stream->fd()) ||
         same_regular_file(input, checker.message_stream->fd());
}

// Under strict an input that is not read at all (it cannot be opened, or
// it is an output) fails the run: it counts as a file checked, with one
// counted problem.
void count_input_not_read(Checker& checker) {
  if (!checker.settings.strict) return;
  ++checker.files_checked;
  ++checker.files_with_problems;
  ++checker.error_count;
}

void check_fd(Checker& checker, int fd) {
  if (is_an_output(checker, fd)) {
    checker.write_message(
        {"\n?? Ignoring input file that is also an output file [", checker.input_name, "]\n"});
    count_input_not_read(checker);
    return;
  }
  // A pipe is read once; a file may be read again from where it stands.
  const off_t file_start = ::lseek(fd, 0, SEEK_CUR);
  checker.rereadable = {file_start < 0 ? -1 : fd, file_start, nullptr, 0, {}};
  checker.reader.attach_fd(fd);
  check_current_input(checker);
  checker.rereadable = {};
}

void check_file(Checker& checker, const char* name) {
  const int fd = checker.opener.open_for_reading(name);
  if (fd < 0) {
    const int error_number = errno;
    checker.write_message({"\n?? Ignoring open failure on input file [", name, "]\n"});
    checker.write_system_error(error_number);
    count_input_not_read(checker);
    return;
  }
  set_input_name(checker, name);
  // A preset chosen from the file name holds for this file alone.
  const PresetFunction preset =
      checker.settings.auto_language ? preset_for_file_name(name) : nullptr;
  if (preset == nullptr) {
    check_fd(checker, fd);
  } else {
    const Settings in_force = checker.settings;
    apply_preset_keeping_switches(checker.settings, preset);
    check_fd(checker, fd);
    checker.settings = in_force;
  }
  ::close(fd);
}

// The totals line: files checked, those with counted problems, and the
// counted problems.
void write_summary(Checker& checker) {
  std::array<char, 3 * kMaxDecimalLength> numbers;
  const auto number = [&numbers](size_t slot, int64_t value) {
    char* const at = numbers.data() + slot * kMaxDecimalLength;
    return std::string_view(at, format_decimal(value, at));
  };
  checker.write_message({"pairscan: ", number(0, checker.files_checked),
                         checker.files_checked == 1 ? " file checked, " : " files checked, ",
                         number(1, checker.files_with_problems), " with problems, ",
                         number(2, checker.error_count),
                         checker.error_count == 1 ? " counted problem\n" : " counted problems\n"});
}

}  // namespace

ClosedStandardDescriptors hold_closed_standard_descriptors() {
  ClosedStandardDescriptors closed;
  const struct {
    int fd;
    int flags;
    bool& was_closed;
  } standard[] = {{STDIN_FILENO, O_RDONLY, closed.input},
                  {STDOUT_FILENO, O_WRONLY, closed.output},
                  {STDERR_FILENO, O_WRONLY, closed.error}};
  for (const auto& descriptor : standard) {
    if (::fcntl(descriptor.fd, F_GETFD) >= 0 || errno != EBADF) continue;
    descriptor.was_closed = true;
    // The lowest free number is this one: those below it are open now.
    const int fd = ::open("/dev/null", descriptor.flags);
    if (fd >= 0 && fd != descriptor.fd) {
      ::dup2(fd, descriptor.fd);
      ::close(fd);
    }
  }
  return closed;
}

FileOpener system_file_opener() { return {open_file_for_reading, open_file_for_writing}; }

namespace {

// After a backslash, c begins a control word in force: where the input
// spells one, its rest is read and its handler called.
void read_escape_word(Checker& checker, const InputRules& rules, int c) {
  Reader& reader = checker.reader;
  Position backslash = reader.position;
  --backslash.offset;
  --backslash.column;
  backslash.delimiter = '\\';
  const EscapeWords& words = rules.escape_words;
  for (size_t k = words.first[static_cast<unsigned char>(c)];
       k < words.count && words.words[k]->first == c; ++k) {
    const EscapeWordRow& word = *words.words[k];
    size_t taken = 0;
    while (taken < word.rest.size() && reader.peek_char() == word.rest[taken]) {
      reader.get_char();
      ++taken;
    }
    if (taken == word.rest.size() &&
        !(is_whole_tex_word(word) && continues_tex_control_word(reader.peek_char()))) {
      word.handler(checker, backslash);
      return;
    }
    while (taken > 0) reader.unget_char(static_cast<unsigned char>(word.rest[--taken]));
  }
}

void treat_character(Checker& checker, const InputRules& rules, int c) {
  Reader& reader = checker.reader;
  if (reader.prev_char == rules.backslash) {
    if (c != rules.backslash) {
      const auto escaped = static_cast<unsigned char>(c);
      if (rules.escape_words.begun_by[escaped]) {
        read_escape_word(checker, rules, c);
      } else if (const Handler after = rules.after_backslash[escaped]) {
        after(checker);
      }
      return;
    }
    // The second of a doubled backslash escapes nothing: the character
    // after the pair is ordinary.
    c = reader.get_char();
    if (c == kEndOfInput) return;
  }
  if (reader.prev_char == rules.at_sign) {
    if (const Handler after = rules.after_at_sign[static_cast<unsigned char>(c)]) after(checker);
    return;
  }
  treat_unescaped_character(checker, c);
}

}  // namespace

void treat_unescaped_character(Checker& checker, int c) {
  // A "$" reaches on_dollar through its row, which holds it exactly while
  // dollars are checked.
  if (c == '\n') {
    on_newline(checker);
  } else {
    checker.rules.dispatch[static_cast<unsigned char>(c)](checker);
  }
}

void scan_input(Checker& checker) {
  ++checker.input_serial;
  derive_input_rules(checker.settings, checker.rules);
  FastPath* const fast = checker.fast_path;
  if (fast != nullptr) fast->begin_input(checker);
  checker.reader.reset_history();
  reset_toggles(checker);
  clear_stacks(checker);
  checker.reader.reset_position();
  checker.unit_start = {checker.reader.position, checker.error_count, false, {}};

  Reader& reader = checker.reader;
  const InputRules& rules = checker.rules;
  reader.set_column_rule(checker.settings.byte_columns);
  for (;;) {
    // After an escape character the next one must be looked at alone.
    if (fast != nullptr && reader.cur_char != rules.backslash && reader.cur_char != rules.at_sign) {
      fast->run(checker);
    }
    const int c = reader.get_char();
    if (c == kEndOfInput) break;
    treat_character(checker, rules, c);
  }
}

void check_current_input(Checker& checker) {
  const int64_t errors_before = checker.error_count;
  scan_input(checker);
  end_of_unit_report(checker, "file");
  ++checker.files_checked;
  if (checker.error_count != errors_before) ++checker.files_with_problems;
}

void check_buffer(Checker& checker, std::string_view label, const uint8_t* data, size_t size) {
  set_input_name(checker, label);
  checker.reader.attach_memory(data, size);
  checker.rereadable = {-1, 0, data, size, {}};
  check_current_input(checker);
  checker.rereadable = {};
}

bool report_write_failed(Checker& checker) {
  OutputStream& report = *checker.report_stream;
  report.flush();
  if (!report.failed()) return false;
  checker.write_message({"\n?? write failure on output file [", report.failed_name(), "]\n"});
  return true;
}

int run(Checker& checker, int word_count, const char* const* words) {
  checker.message_stream = &checker.standard_error;
  checker.report_stream = &checker.standard_output;
  checker.program_name = word_count > 0 ? words[0] : "";
  reset_settings(checker.settings);

  int status = -1;
  int file_count = 0;
  for (int index = 1; index < word_count && status < 0; ++index) {
    const OptionOutcome outcome = handle_option(checker, word_count, words, index);
    if (outcome == OptionOutcome::kApplied) continue;
    if (outcome == OptionOutcome::kEndSuccess) {
      status = 0;
    } else if (outcome == OptionOutcome::kEndFailure) {
      status = 1;
    } else if (words[index][0] == '-') {
      show_usage(checker, words[index]);
      status = 1;
    } else {
      ++file_count;
      check_file(checker, words[index]);
    }
  }
  if (status < 0) {
    if (file_count == 0) {
      set_input_name(checker, "stdin");
      if (checker.standard_input_closed) {
        // The null device holds its number, but it reads as the closed
        // descriptor it was.
        checker.on_read_failure(EBADF);
        // Under strict it is a file checked, with the problem just
        // counted, as a folder named as an input is.
        if (checker.settings.strict) {
          ++checker.files_checked;
          ++checker.files_with_problems;
        }
      } else {
        check_fd(checker, STDIN_FILENO);
      }
    }
    status = checker.error_count > 0 ? 1 : 0;
    if (checker.write_summary) write_summary(checker);
  }
  if (report_write_failed(checker)) status = 1;
  checker.message_stream->flush();
  return status;
}

}  // namespace pairscan
