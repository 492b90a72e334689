// All the state of one checking run, passed explicitly to every operation:
// settings, streams, the reader, the stacks and the counters. Two checkers
// are fully independent.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "fast_path.hpp"
#include "lisp_syntax.hpp"
#include "output.hpp"
#include "reader.hpp"
#include "rules.hpp"
#include "settings.hpp"
#include "stacks.hpp"

namespace pairscan {

// How files named on the command line are opened; tests and fuzzers put
// something harmless in place of the real file system.
struct FileOpener {
  int (*open_for_reading)(const char* name);
  int (*open_for_writing)(const char* name);
};
FileOpener system_file_opener();

class Checker final : public ReaderEvents {
 public:
  // Without hooks every character goes through the reader one at a time;
  // with them the output is the same, only sooner.
  Checker(OutputStream& standard_output, OutputStream& standard_error, Hooks hooks = {},
          FileOpener opener = system_file_opener());
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  // Writes a notice to the message stream, after whatever the report
  // stream holds, so that both keep their order when they share a file.
  void write_message(std::initializer_list<std::string_view> pieces);
  // Writes "perror() says: " and the description of error_number on
  // standard error.
  void write_system_error(int error_number);

  void on_read_failure(int error_number) override;
  void on_pushback_overflow() override;

  Settings settings;
  Reader reader;
  DelimiterStacks stacks;
  Toggles toggles;

  OutputStream& standard_output;
  OutputStream& standard_error;
  OutputStream* message_stream;
  OutputStream* report_stream;

  std::string_view program_name;
  std::string_view input_name;  // the file argument, or "stdin"
  std::string_view file_label;  // its last 1024 characters at most
  int64_t error_count = 0;
  // For the totals line that -summary asks for at the end of the run.
  bool write_summary = false;
  int64_t files_checked = 0;
  int64_t files_with_problems = 0;
  // Standard input was closed when the run started.
  bool standard_input_closed = false;
  // Counts the inputs begun, so that what is kept about one input is not
  // taken for the next.
  uint64_t input_serial = 0;
  CurrentLocation current_location;
  LineReports line_reports;
  // The input as it can be read again: a file read at offsets from
  // file_start on (fd -1: none), or bytes in memory; and how far it has
  // been.
  struct Rereadable {
    int fd = -1;
    int64_t file_start = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    LayoutCheckpoint read_to{};
  };
  Rereadable rereadable;
  // Where the current unit began (the character before its first), and the
  // error count then.
  struct UnitStart {
    Position at;
    int64_t errors = 0;
    bool counted_problem = false;
    Position first_problem{};  // where the first counted problem was found
  };
  UnitStart unit_start;

  InputRules rules;
  FastPath* const fast_path;
  const FileOpener opener;
};

// The number of bytes of an input that can be read again, or -1 where
// that is not known.
int64_t input_size(const Checker::Rereadable& input);
// Where every character is the byte of its offset (the unit ends the input
// at an offset that is its size, so no carriage return folds into a line
// feed), the line start is found backwards from the character at target,
// not before the byte floor: the last line start before it (of its own
// line) that is reach bytes or more before it, or with form, the last one
// before it at an opener in column 0. A checkpoint before the byte found,
// or false where there is none.
bool find_line_start_back(const Checker::Rereadable& input, const Position& target, int64_t floor,
                          bool form, LayoutCheckpoint& found, int64_t reach = 0);

}  // namespace pairscan
