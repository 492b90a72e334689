#include <unistd.h>

#include "checker.hpp"
#include "driver.hpp"
#ifndef PAIRSCAN_PLAIN_READING
#include "fast/lane.hpp"
#include "fast/report_writer.hpp"
#endif

int main(int argc, char** argv) {
  const pairscan::ClosedStandardDescriptors closed = pairscan::hold_closed_standard_descriptors();
  // Static: the checker's stacks and buffers are reserved once, outside the
  // process stack.
  pairscan::Hooks hooks;
#ifndef PAIRSCAN_PLAIN_READING
  // Where a processor is to spare, the counted diagnostics are formatted
  // into the report writer's destination on a thread of its own; the
  // blocks of the input are read ahead and classified, and the fast lane
  // takes what it can of them.
  static pairscan::OutputStream report_destination(STDOUT_FILENO, "stdout");
  static pairscan::ReportWriter report_writer(report_destination,
                                              pairscan::ReportWriter::Threads::kWhereSpare);
#endif
  static pairscan::OutputStream standard_output(STDOUT_FILENO, "stdout");
  static pairscan::OutputStream standard_error(STDERR_FILENO, "stderr");
  // A report to a closed standard output is lost: the run says so. Messages
  // to a closed standard error are dropped.
  if (closed.output) standard_output.write_as_closed();
#ifndef PAIRSCAN_PLAIN_READING
  if (closed.output) report_destination.write_as_closed();
  if (report_writer.may_use_thread()) standard_output.send_through(report_writer);
  static pairscan::FastWing wing;
  hooks = wing.hooks();
#endif
  static pairscan::Checker checker(standard_output, standard_error, hooks);
  checker.standard_input_closed = closed.input;
  return pairscan::run(checker, argc, argv);
}
