#include <unistd.h>

#include "checker.hpp"
#include "driver.hpp"
#include "report_writer.hpp"

int main(int argc, char** argv) {
  const pairscan::ClosedStandardDescriptors closed = pairscan::hold_closed_standard_descriptors();
  // Static: the checker's stacks and buffers are reserved once, outside the
  // process stack. Where a processor is to spare, the counted diagnostics
  // are formatted into the report writer's destination on a thread of its
  // own.
  static pairscan::OutputStream report_destination(STDOUT_FILENO, "stdout");
  static pairscan::ReportWriter report_writer(report_destination,
                                              pairscan::ReportWriter::Threads::kWhereSpare);
  static pairscan::OutputStream standard_output(STDOUT_FILENO, "stdout");
  if (report_writer.may_use_thread()) standard_output.send_through(report_writer);
  static pairscan::OutputStream standard_error(STDERR_FILENO, "stderr");
  // A report to a closed standard output is lost: the run says so. Messages
  // to a closed standard error are dropped.
  if (closed.output) {
    report_destination.write_as_closed();
    standard_output.write_as_closed();
  }
  pairscan::ScanOptions options;
#ifdef PAIRSCAN_PLAIN_READING
  options.fast = false;
#endif
  static pairscan::Checker checker(standard_output, standard_error, options);
  checker.standard_input_closed = closed.input;
  return pairscan::run(checker, argc, argv);
}
