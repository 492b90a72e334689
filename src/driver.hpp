// The run: the walk over the command-line words, the opening of each input
// and the per-input scan loop with its escape rules and dispatch table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pairscan {

class Checker;

// Checks every input the words name and returns the exit status: 1 when a
// counted diagnostic was issued, or as an option that ends the run says.
// words[0] is the name the program was invoked by.
int run(Checker& checker, int word_count, const char* const* words);

// Examines the reader's current input as one unit labelled "file".
void check_current_input(Checker& checker);
// Checks a buffer as one input with the given label (for tests and tools).
void check_buffer(Checker& checker, std::string_view label, const uint8_t* data, size_t size);

void scan_input(Checker& checker);
// What the scan loop does with a character that no escape character came
// before.
void treat_unescaped_character(Checker& checker, int c);

// Which standard descriptors were closed when the process started.
struct ClosedStandardDescriptors {
  bool input = false;
  bool output = false;
  bool error = false;
};
// Opens the null device onto each standard descriptor that is closed, so
// that no file the run opens takes its number (and is taken for a
// standard stream); says which were closed.
ClosedStandardDescriptors hold_closed_standard_descriptors();

// Whether the run has to end with a failure status because its report
// could not be written; writes the notice that says so.
bool report_write_failed(Checker& checker);

}  // namespace pairscan
