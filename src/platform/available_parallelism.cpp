/*
 * Works out how many CPUs' worth of threads the process can use: the size of its affinity mask,
 * lowered to the tightest cgroup CPU limit. The cgroup side joins two facts, which cgroup the
 * process is in and where the hierarchies are mounted, into folders, then reads limit files from
 * the process's own folder up to the mount point. File contents come through the reader passed in,
 * and the parsers see only text. A limit that is absent or malformed counts as no limit and does
 * not fail the call.
 */
#include "platform/available_parallelism.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {

namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Keeps empty pieces and gives at least one: "a,,b" yields "a", "" and "b", and empty text yields
// one empty piece. The views point into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::vector<std::string_view> lines_of(std::string_view text) { return split(text, '\n'); }

// Runs of spaces count as one separator because empty pieces are dropped. Only the space
// separates; a tab or newline stays inside its word.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  for (auto word : split(line, ' ')) {
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

// The whole trimmed text must be the number: "50000\n" parses, while "50000x", empty text and a
// value too large for T give none.
template <class T>
std::optional<T> number(std::string_view text) {
  text = trim(text);
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A quota of -1 or 0 gives none, and the period is checked before the division; 150000 over 100000
// gives 1.5.
std::optional<double> ratio(std::int64_t quota, std::int64_t period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  return static_cast<double>(quota) / static_cast<double>(period);
}

// Mount points in mountinfo write space, tab, newline and backslash as \ooo.
std::string unescape_octal(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash without three octal digits after it is copied as it stands; the length test
    // keeps the digit check inside the text.
    const bool escape = text[i] == '\\' && i + 3 < text.size() &&
                        std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    text.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                                    [](char c) { return c >= '0' && c <= '7'; });
    if (escape) {
      // "\040" becomes 0 + 4 * 8 + 0 = 32, a space. Adding 3 here and 1 in the loop header steps
      // over all four characters.
      out += static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) | (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Compares whole items, so "cpu" is found in "cpu,cpuacct" but not in "cpuset".
bool has_item(std::string_view list, std::string_view item) {
  const auto items = split(list, ',');
  return std::find(items.begin(), items.end(), item) != items.end();
}

// `folder`, then each parent folder up to and including `top`.
std::vector<std::string> folders_up_to(std::string folder, const std::string& top) {
  // From "/a/b/c" with top "/a" this gives "/a/b/c", "/a/b" and "/a". The length test ends the
  // walk when `folder` does not lie under `top`.
  std::vector<std::string> chain;
  while (folder.size() >= top.size()) {
    chain.push_back(folder);
    if (folder == top) break;
    const auto slash = folder.find_last_of('/');
    if (slash == std::string::npos) break;
    // A slash at position 0 is kept, so the parent of "/a" is "/" and not an empty string.
    folder.resize(slash == 0 ? 1 : slash);
  }
  return chain;
}

// Reads until the stream ends without asking for the size, which /proc files report as 0. An empty
// file gives an empty string, not none.
std::optional<std::string> read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

}  // namespace

std::optional<double> parse_cpu_max(std::string_view content) {
  const auto words = words_of(trim(content));
  if (words.size() != 2 || words[0] == "max") return std::nullopt;
  const auto quota = number<std::int64_t>(words[0]);
  const auto period = number<std::int64_t>(words[1]);
  if (!quota || !period) return std::nullopt;
  return ratio(*quota, *period);
}

std::optional<double> parse_cfs_quota(std::string_view quota, std::string_view period) {
  const auto q = number<std::int64_t>(quota);
  const auto p = number<std::int64_t>(period);
  if (!q || !p) return std::nullopt;
  return ratio(*q, *p);
}

CgroupMembership parse_proc_cgroup(std::string_view content) {
  CgroupMembership membership;
  for (auto line : lines_of(content)) {
    // hierarchy-id:controllers:path; the path may itself hold colons.
    const auto first = line.find(':');
    // Only the first two colons separate fields: "4:cpu,cpuacct:/a:b" gives the controllers
    // "cpu,cpuacct" and the path "/a:b".
    const auto second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const auto id = line.substr(0, first);
    const auto controllers = line.substr(first + 1, second - first - 1);
    const std::string path(line.substr(second + 1));
    if (path.empty() || path.front() != '/') continue;
    if (id == "0" && controllers.empty()) {
      membership.unified = path;
    } else if (has_item(controllers, "cpu") && !membership.cpu) {
      membership.cpu = path;
    }
  }
  return membership;
}

CgroupMounts parse_cgroup_mounts(std::string_view mountinfo) {
  CgroupMounts mounts;
  for (auto line : lines_of(mountinfo)) {
    const auto words = words_of(line);
    // The number of optional fields before the "-" varies, so the type and super options are found
    // relative to it, while root and mount point have fixed places at the front. The next test
    // guarantees that dash[3] exists.
    const auto dash = std::find(words.begin(), words.end(), std::string_view("-"));
    if (words.size() < 5 || dash == words.end() || words.end() - dash < 4) continue;
    const std::string_view type = dash[1];
    const std::string_view super_options = dash[3];
    // Decoding comes after the split into words; done earlier, an escaped space would break a
    // mount point in two.
    CgroupMount mount{unescape_octal(words[3]), unescape_octal(words[4])};
    if (type == "cgroup2" && !mounts.unified) {
      mounts.unified = std::move(mount);
    } else if (type == "cgroup" && has_item(super_options, "cpu") && !mounts.cpu) {
      mounts.cpu = std::move(mount);
    }
  }
  return mounts;
}

// With root "/box", mount point "/sys/fs/cgroup" and path "/box/app", the root is cut off and
// "/sys/fs/cgroup/app" results.
std::optional<std::string> cgroup_folder(const CgroupMount& mount, std::string_view cgroup_path) {
  std::string_view rest = cgroup_path;
  if (mount.root != "/") {
    if (!rest.starts_with(mount.root)) return std::nullopt;
    rest.remove_prefix(mount.root.size());
    // The root must end at a component boundary: "/boxes" starts with "/box" but lies outside it.
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
  }
  // A path with ".." would climb out of the mount point once appended.
  if (rest.find("/..") != std::string_view::npos) return std::nullopt;
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // Trailing slashes go from both parts because `folders_up_to` compares folders as text to find
  // the top.
  std::string folder = mount.mount_point;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!rest.empty() && rest != "/") folder += rest;
  return folder;
}

std::optional<double> cgroup_cpu_limit(const SmallFileReader& read) {
  const auto proc_cgroup = read("/proc/self/cgroup");
  const auto mountinfo = read("/proc/self/mountinfo");
  if (!proc_cgroup || !mountinfo) return std::nullopt;
  const auto membership = parse_proc_cgroup(*proc_cgroup);
  const auto mounts = parse_cgroup_mounts(*mountinfo);

  // A parent's limit binds its children too, so a folder allowing 4.0 CPUs under a parent allowing
  // 1.5 ends at 1.5. None means no limit has been found yet.
  std::optional<double> tightest;
  const auto consider = [&](std::optional<double> limit) {
    if (limit && (!tightest || *limit < *tightest)) tightest = limit;
  };
  const auto each_folder = [](const std::optional<CgroupMount>& mount, const std::optional<std::string>& path,
                              const auto& visit) {
    // A hierarchy that is not mounted, or that the process has no path in, is skipped without
    // affecting the other one.
    if (!mount || !path) return;
    const auto folder = cgroup_folder(*mount, *path);
    const auto top = cgroup_folder(*mount, mount->root);  // the mount point, written as folders are
    if (!folder || !top) return;
    for (const auto& dir : folders_up_to(*folder, *top)) visit(dir);
  };
  each_folder(mounts.unified, membership.unified, [&](const std::string& dir) {
    if (auto content = read(dir + "/cpu.max")) consider(parse_cpu_max(*content));
  });
  each_folder(mounts.cpu, membership.cpu, [&](const std::string& dir) {
    const auto quota = read(dir + "/cpu.cfs_quota_us");
    const auto period = read(dir + "/cpu.cfs_period_us");
    if (quota && period) consider(parse_cfs_quota(*quota, *period));
  });
  return tightest;
}

unsigned combine_parallelism(unsigned affinity_count, std::optional<double> cpu_limit) {
  if (!cpu_limit || !std::isfinite(*cpu_limit)) return affinity_count;
  // 2.7 rounds down to 2, and 0.5 is raised to 1 so that a limit never leaves zero threads.
  const double whole = std::max(1.0, std::floor(*cpu_limit));
  // Clamped first, since converting a double beyond the range of unsigned is undefined.
  const auto granted = whole >= 4294967295.0 ? 4294967295u : static_cast<unsigned>(whole);
  // An affinity count of 0 means unknown, so the limit stands alone; a plain minimum would turn it
  // into 0.
  return affinity_count == 0 ? granted : std::min(affinity_count, granted);
}

unsigned affinity_cpu_count() {
  // The mask may need more than the default 1024 bits on very large machines.
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) return 0;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const int rc = sched_getaffinity(0, size, set);
    const int count = rc == 0 ? CPU_COUNT_S(size, set) : 0;
    // errno is saved before CPU_FREE, which could overwrite it.
    const int error = rc == 0 ? 0 : errno;
    CPU_FREE(set);
    if (rc == 0) return static_cast<unsigned>(count);
    // EINVAL is how the kernel reports a mask too small for it, so only that error leads to
    // another try with twice the bits.
    if (error != EINVAL) return 0;
  }
  return 0;
}

unsigned available_parallelism() {
  return combine_parallelism(affinity_cpu_count(), cgroup_cpu_limit(read_small_file));
}

}  // namespace platform
