/*
 * Works out how many processors the process may really use, and puts threads to sleep and wakes
 * them for WaitWord. The count starts from the affinity mask and is lowered by the CPU quotas
 * found by matching the process's control groups to their mounts and reading the quota files
 * there. A file that cannot be read or a value that is no number counts as no quota, so it never
 * lowers the count. The thread budget is built from the result once.
 */
#include "fast/threads.hpp"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace pairscan {

namespace {

// The whole of the trimmed text must be a number, so the "max" of cpu.max and the empty text of an
// unreadable file both give nullopt.
std::optional<int64_t> whole_number(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Rounds up: 150000 over 100000 gives (150000 + 99999) / 100000 = 2. A quota of -1 means no limit
// and gives nullopt.
std::optional<unsigned> processors_of_quota(int64_t quota, int64_t period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  return static_cast<unsigned>(std::max<int64_t>(1, (quota + period - 1) / period));
}

// What the file at path holds; empty where it cannot be read.
std::string file_text(const std::string& path) {
  std::string text;
#if defined(__linux__)
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char piece[4096];
  // Reads to the end instead of asking for the size first, since files under /proc report a size
  // of 0.
  for (ssize_t got; (got = ::read(fd, piece, sizeof piece)) > 0;) {
    text.append(piece, static_cast<size_t>(got));
  }
  ::close(fd);
#endif
  return text;
}

// The lines of text, without their line feeds.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t from = 0; from < text.size();) {
    const size_t to = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, to - from));
    from = to + 1;
  }
  return lines;
}

// Empty words are kept: "0::/path" split at ':' gives "0", "" and "/path", and quota_processors
// relies on those positions.
std::vector<std::string_view> words_of(std::string_view line, char separator) {
  std::vector<std::string_view> words;
  for (size_t from = 0;;) {
    const size_t to = line.find(separator, from);
    words.push_back(line.substr(from, to == std::string_view::npos ? to : to - from));
    if (to == std::string_view::npos) return words;
    from = to + 1;
  }
}

// Where a control group hierarchy is mounted: its mount point and the
// group it shows there.
struct Mount {
  std::string point;
  std::string root;
};

// The mount of the cgroup v2 hierarchy (v1 false) or of v1's cpu
// controller (v1 true).
std::optional<Mount> cgroup_mount(const std::string& mountinfo, bool v1) {
  for (const std::string_view line : lines_of(mountinfo)) {
    // The number of optional fields before the dash varies, so what follows it can only be counted
    // from the dash.
    const size_t dash = line.find(" - ");
    if (dash == std::string_view::npos) continue;
    const auto fields = words_of(line.substr(0, dash), ' ');
    const auto after = words_of(line.substr(dash + 3), ' ');
    if (fields.size() < 5 || after.size() < 3) continue;
    if (v1) {
      if (after[0] != "cgroup") continue;
      const auto options = words_of(after[2], ',');
      // Compares whole words, so that "cpuset" or "cpuacct" alone does not pass for "cpu".
      if (std::find(options.begin(), options.end(), "cpu") == options.end()) continue;
    } else if (after[0] != "cgroup2") {
      continue;
    }
    return Mount{std::string(fields[4]), std::string(fields[3])};
  }
  return std::nullopt;
}

// The least quota of the group at path below mount and of the groups
// above it.
std::optional<unsigned> least_quota(const Mount& mount, std::string_view path, bool v1) {
  // With root "/a" and path "/a/b", the group lies at "/b" below the mount point. A path outside
  // the root falls back to the mount point itself.
  if (mount.root != "/" && path.substr(0, mount.root.size()) == mount.root) {
    path.remove_prefix(mount.root.size());
  } else if (mount.root != "/") {
    path = "/";
  }
  std::optional<unsigned> least;
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // For "/a/b" this reads the files of "/a/b", "/a" and then "", the mount point. A parent's quota
  // also binds its children, so the smallest one counts.
  for (std::string group(path);;) {
    const std::string dir = mount.point + group;
    const auto quota = v1 ? processors_of_cfs(file_text(dir + "/cpu.cfs_quota_us"),
                                              file_text(dir + "/cpu.cfs_period_us"))
                          : processors_of_cpu_max(file_text(dir + "/cpu.max"));
    if (quota && (!least || *quota < *least)) least = quota;
    const size_t slash = group.find_last_of('/');
    if (group.empty() || slash == std::string::npos) return least;
    group.erase(slash);
  }
}

// The processors the CPU quotas of this process's groups give, if any.
std::optional<unsigned> quota_processors() {
  const std::string mountinfo = file_text("/proc/self/mountinfo");
  const std::string groups = file_text("/proc/self/cgroup");
  std::optional<unsigned> least;
  for (const std::string_view line : lines_of(groups)) {
    // "0::/path" in v2; "4:cpu,cpuacct:/path" in v1.
    const auto fields = words_of(line, ':');
    if (fields.size() < 3) continue;
    const auto controllers = words_of(fields[1], ',');
    const bool v1 = std::find(controllers.begin(), controllers.end(), "cpu") != controllers.end();
    // Keeps v1's cpu line and the v2 line, which has number 0 and no controllers. Where both
    // exist, the smaller quota wins.
    if (!v1 && !(fields[0] == "0" && fields[1].empty())) continue;
    const auto mount = cgroup_mount(mountinfo, v1);
    if (!mount) continue;
    const auto quota = least_quota(*mount, fields[2], v1);
    if (quota && (!least || *quota < *least)) least = quota;
  }
  return least;
}

}  // namespace

std::optional<unsigned> processors_of_cpu_max(std::string_view cpu_max) {
  const size_t space = cpu_max.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto quota = whole_number(cpu_max.substr(0, space));
  const auto period = whole_number(cpu_max.substr(space + 1));
  if (!quota || !period) return std::nullopt;
  return processors_of_quota(*quota, *period);
}

std::optional<unsigned> processors_of_cfs(std::string_view quota, std::string_view period) {
  const auto quota_us = whole_number(quota);
  const auto period_us = whole_number(period);
  if (!quota_us || !period_us) return std::nullopt;
  return processors_of_quota(*quota_us, *period_us);
}

unsigned usable_processors() {
  unsigned processors = std::thread::hardware_concurrency();
#if defined(__linux__)
  cpu_set_t set;
  // If the call fails, the hardware count stands; that may be 0, hence the floor of 1 at the end.
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    processors = static_cast<unsigned>(CPU_COUNT(&set));
  if (const auto quota = quota_processors()) processors = std::min(processors, *quota);
#endif
  return std::max(processors, 1u);
}

const ThreadBudget& thread_budget() {
  // Initialized once, even when threads race here; later changes of quota or affinity go
  // unnoticed.
  static const ThreadBudget budget = budget_for(usable_processors());
  return budget;
}

void WaitWord::sleep_while(uint32_t word) {
#if defined(__linux__)
  // The kernel sleeps only if the word still equals this value, sleeper bit included, so a set
  // just before the call is not missed. The result can be ignored because wait_until checks the
  // word again.
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word_), FUTEX_WAIT_PRIVATE, word, nullptr,
          nullptr, 0);
#else
  word_.wait(word, std::memory_order_acquire);
#endif
}

void WaitWord::wake() {
#if defined(__linux__)
  // Wakes all sleepers, because set has already cleared their shared mark: one left asleep would
  // not be woken by the next set.
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
#else
  word_.notify_all();
#endif
}

}  // namespace pairscan
