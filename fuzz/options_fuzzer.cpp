// Fuzz target over whole command lines. The input is split into words at
// every NUL and line feed; they follow the program name and go through the
// run as the command line would, option recognition included. No real file
// is read or written: the file opener below stands in for the file system,
// and both output streams are captured in memory.
//
// A file name is opened by its first byte b (b % 4): 0 missing (ENOENT),
// 1 a memory file holding the name itself, 2 a directory (reading fails),
// 3 an empty file. A file for writing fails (EACCES) when b % 3 is 0 and is
// the null device otherwise. Standard input is the null device.
//
// The plain and the fast reading must give the same status and output, and
// the run must leave no file descriptor open.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "checker.hpp"
#include "driver.hpp"
#include "fast/lane.hpp"

namespace {

using pairscan::Checker;
using pairscan::OutputStream;

constexpr size_t kWordLimit = 256;

int open_for_reading(const char* name) {
  const unsigned char first = static_cast<unsigned char>(name[0]);
  switch (first % 4) {
    case 0:
      errno = ENOENT;
      return -1;
    case 1: {
      const int fd = ::memfd_create("pairscan-fuzz-input", MFD_CLOEXEC);
      if (fd < 0) return -1;
      const size_t length = std::string_view(name).size();
      if (::write(fd, name, length) != static_cast<ssize_t>(length) ||
          ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        errno = EIO;
        return -1;
      }
      return fd;
    }
    case 2:
      return ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    default:
      return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
}

int open_for_writing(const char* name) {
  if (static_cast<unsigned char>(name[0]) % 3 == 0) {
    errno = EACCES;
    return -1;
  }
  return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

constexpr pairscan::FileOpener kFakeFiles = {open_for_reading, open_for_writing};

struct Outcome {
  int status = 0;
  std::string report;
  std::string messages;
};

// The lowest free descriptor number: grows when a run leaks one.
int lowest_free_descriptor() {
  const int fd = ::dup(STDIN_FILENO);
  if (fd >= 0) ::close(fd);
  return fd;
}

Outcome run_words(const std::vector<const char*>& argv, bool fast) {
  Outcome outcome;
  {
    auto out = std::make_unique<OutputStream>(&outcome.report);
    auto err = std::make_unique<OutputStream>(&outcome.messages);
    const auto wing = std::make_unique<pairscan::FastWing>();
    auto checker =
        std::make_unique<Checker>(*out, *err, fast ? wing->hooks() : pairscan::Hooks{}, kFakeFiles);
    outcome.status = pairscan::run(*checker, static_cast<int>(argv.size()), argv.data());
    checker.reset();
  }
  return outcome;
}

[[noreturn]] void fail(const char* what, const Outcome& plain, const Outcome& fast) {
  std::fprintf(stderr,
               "\n*** %s differ between plain and fast reading\n"
               "plain: status %d\n--- report:\n%s\n--- messages:\n%s\n"
               "fast: status %d\n--- report:\n%s\n--- messages:\n%s\n",
               what, plain.status, plain.report.c_str(), plain.messages.c_str(), fast.status,
               fast.report.c_str(), fast.messages.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd >= 0 && null_fd != STDIN_FILENO) {
    ::dup2(null_fd, STDIN_FILENO);
    ::close(null_fd);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < size && words.size() < kWordLimit; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0' || c == '\n') {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty() && words.size() < kWordLimit) words.push_back(word);

  std::vector<const char*> argv;
  argv.push_back("pairscan");
  for (const std::string& w : words) argv.push_back(w.c_str());

  const int free_before = lowest_free_descriptor();
  const Outcome plain = run_words(argv, false);
  const Outcome fast = run_words(argv, true);
  const int free_after = lowest_free_descriptor();

  if (plain.status != fast.status) fail("statuses", plain, fast);
  if (plain.report != fast.report) fail("reports", plain, fast);
  if (plain.messages != fast.messages) fail("messages", plain, fast);
  if (plain.status != 0 && plain.status != 1) fail("statuses (not 0 or 1)", plain, fast);
  if (free_after != free_before) {
    std::fprintf(stderr, "\n*** a file descriptor was left open (lowest free %d, was %d)\n",
                 free_after, free_before);
    std::abort();
  }
  return 0;
}
