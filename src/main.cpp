#include <unistd.h>

#include "checker.hpp"
#include "driver.hpp"

int main(int argc, char** argv) {
  // Static: the checker's stacks and buffers are reserved once, outside the
  // process stack.
  static pairscan::OutputStream standard_output(STDOUT_FILENO, "stdout");
  static pairscan::OutputStream standard_error(STDERR_FILENO, "stderr");
  pairscan::ScanOptions options;
#ifdef PAIRSCAN_PLAIN_READING
  options.fast = false;
#endif
  static pairscan::Checker checker(standard_output, standard_error, options);
  return pairscan::run(checker, argc, argv);
}
