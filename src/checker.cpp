/*
 * Ties the streams, the reader and an optional fast path together for a run, and reports trouble
 * met while reading. Notices and system errors may go to different streams, so the others are
 * flushed before each is written.
 */
#include "checker.hpp"

#include <cstring>

namespace pairscan {

// The reader is built before the streams and the members declared after it, so its constructor
// must not call back into the checker.
Checker::Checker(OutputStream& out, OutputStream& err, Hooks hooks, FileOpener file_opener)
    : reader(*this, hooks.block_source),
      standard_output(out),
      standard_error(err),
      message_stream(&err),
      report_stream(&out),
      fast_path(hooks.fast_path),
      opener(file_opener) {
  reader.set_in_place(fast_path != nullptr);
}

void Checker::write_message(std::initializer_list<std::string_view> pieces) {
  if (message_stream != report_stream) report_stream->flush();
  for (std::string_view piece : pieces) message_stream->write(piece);
  message_stream->flush();
}

void Checker::write_system_error(int error_number) {
  // Standard error may be the report stream, the message stream or neither; only a different
  // stream needs flushing first.
  if (&standard_error != report_stream) report_stream->flush();
  if (&standard_error != message_stream) message_stream->flush();
  standard_error.write("perror() says: ");
  standard_error.write(std::strerror(error_number));
  standard_error.put('\n');
  standard_error.flush();
}

void Checker::on_read_failure(int error_number) {
  write_message({"\n?? Ignoring read failure on input file [", input_name, "]\n"});
  write_system_error(error_number);
  // What was read is checked all the same; under strict the input still
  // fails the run.
  if (settings.strict) ++error_count;
}

void Checker::on_pushback_overflow() { report_pushback_overflow(*this); }

}  // namespace pairscan
