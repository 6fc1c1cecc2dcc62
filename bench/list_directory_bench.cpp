// Benchmark: `list_directory` of a folder with 100,000 entries against GNU `ls -l`, both
// measured in this run on the same generated folder. Prints the median times and ratios; the
// peak memory (max RSS) of `sorvanta-headless` answering one `list_directory` against that of
// `ls -l`, interleaved; and the time and peak memory of the listing with its answer text:
// through a JSON tree and its dump (the former way) against the command's own writer, each in
// a child process of its own.
//   list_directory_bench [entries]      (default 100000; 1000000 for a million)
// Not a test: nothing here asserts a time.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "commands/files/list_directory.h"
#include "common/json.h"
#include "common/json_write.h"
#include "platform/child_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

// A private folder, removed with everything in it at the end.
struct ScratchDir {
  fs::path path;
  ScratchDir() {
    std::string templ = (fs::temp_directory_path() / "sorvanta-bench-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = templ;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Files of assorted kinds and a sprinkling of folders, hidden and system entries.
void populate(const fs::path& dir, std::size_t count) {
  static const char* const kExtensions[] = {"txt", "jpg", "pdf", "docx", "rs", "mp4", "zip", "md", "", "PNG"};
  for (std::size_t i = 0; i < count; ++i) {
    const fs::path p = dir / fmt::format("{}entry-{:06}{}{}", i % 97 == 0 ? "." : (i % 13 == 0 ? "Item " : ""), i,
                                         kExtensions[i % 10][0] ? "." : "", kExtensions[i % 10]);
    if (i % 50 == 0) {
      fs::create_directory(p);
    } else {
      const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) throw std::runtime_error("cannot create " + p.string());
      if (i % 7 == 0) (void)!::write(fd, "some text\n", 10);
      ::close(fd);
    }
  }
}

double median_ms(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void must_succeed(const error::Result<platform::ChildOutcome, std::error_code>& r, const char* what) {
  if (!r) throw std::runtime_error(fmt::format("{} did not start: {}", what, r.error().message()));
  if (!r->succeeded()) throw std::runtime_error(fmt::format("{} failed: {}", what, r->err));
}

// Peak resident memory of a finished child, in MiB.
double peak_mib(const rusage& usage) { return static_cast<double>(usage.ru_maxrss) / 1024.0; }

struct Measured {
  double ms = 0;
  double peak = 0;  // MiB
  std::size_t bytes = 0;
};

// Lists `folder` and turns the listing into answer text in a forked child, so that the child's
// peak memory is this one way's alone: through entries, a JSON tree and its dump (the first
// way), or the command's own writer. The time covers listing, writing and freeing.
Measured answer_in_child(const fs::path& folder, bool through_tree) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    Measured m;
    const auto start = Clock::now();
    if (through_tree) {
      auto listed = commands::list_directory_entries(folder.string(), platform::host_file_system());
      if (!listed) _exit(1);
      const common::Json tree = listed.value();
      m.bytes = common::dump_json(tree).size();
    } else {
      auto text = commands::list_directory(folder.string(), platform::host_file_system());
      if (!text) _exit(1);
      m.bytes = text.value().text.size();
    }
    m.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    (void)!write(pipe_fds[1], &m, sizeof m);
    _exit(0);
  }
  close(pipe_fds[1]);
  Measured m;
  const bool got = read(pipe_fds[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
  close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("listing child failed");
  m.peak = peak_mib(usage);
  return m;
}

// Median time and the largest peak of `runs` children.
Measured median_in_child(const fs::path& folder, bool through_tree) {
  std::vector<Measured> runs;
  for (int i = 0; i < kRuns; ++i) runs.push_back(answer_in_child(folder, through_tree));
  std::sort(runs.begin(), runs.end(), [](const Measured& a, const Measured& b) { return a.ms < b.ms; });
  Measured out = runs[runs.size() / 2];
  for (const auto& r : runs) out.peak = std::max(out.peak, r.peak);
  return out;
}

// Peak memory of `args` (searched on PATH) reading `input` and writing to /dev/null, as
// /usr/bin/time reports it: a child spawned from here would count this process's own pages,
// which the kernel keeps in the high-water mark across exec.
double peak_of(std::vector<std::string> args, const fs::path& input, const fs::path& report) {
  args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", report.string()});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("/usr/bin/time did not start (package time)");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[5] + " failed");
  double kib = 0;
  std::ifstream(report) >> kib;
  return kib / 1024.0;
}

struct Peaks {
  std::vector<double> ours;
  std::vector<double> ls;
};

// Peak memory of the headless host answering one `list_directory` and of `ls -l` of the same
// folder, interleaved.
Peaks peaks(const fs::path& requests, const fs::path& folder) {
  Peaks p;
  const fs::path report = requests.parent_path() / "peak.txt";
  for (int i = 0; i < kRuns; ++i) {
    p.ours.push_back(peak_of({SORVANTA_HEADLESS_BIN}, requests, report));
    p.ls.push_back(peak_of({"/usr/bin/ls", "-l", "--", folder.string()}, "/dev/null", report));
  }
  std::sort(p.ours.begin(), p.ours.end());
  std::sort(p.ls.begin(), p.ls.end());
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 100000;
  ScratchDir scratch;
  const fs::path folder = scratch.path / "listing";
  fs::create_directory(folder);
  std::fprintf(stderr, "creating %zu entries in %s\n", count, folder.c_str());
  populate(folder, count);

  const fs::path requests = scratch.path / "requests.jsonl";
  std::ofstream(requests) << common::dump_json(common::Json{
                                 {"id", 1}, {"cmd", "list_directory"}, {"args", {{"path", folder.string()}}}})
                          << '\n';
  platform::ChildOptions headless_options;
  headless_options.stdin_path = requests.string();
  headless_options.max_output = 1u << 30;
  platform::ChildOptions ls_options;
  ls_options.max_output = 1u << 30;
  const auto limit = std::chrono::minutes(5);

  std::size_t listed = 0;
  const double core_ms = median_ms([&] {
    auto r = commands::list_directory_entries(folder.string(), platform::host_file_system());
    if (!r) throw std::runtime_error(r.error().to_string());
    listed = r->size();
  });
  const double headless_ms = median_ms([&] {
    must_succeed(platform::run_child({SORVANTA_HEADLESS_BIN}, limit, headless_options), "sorvanta-headless");
  });
  const double ls_ms = median_ms([&] {
    must_succeed(platform::run_child({"ls", "-l", "--", folder.string()}, limit, ls_options), "ls -l");
  });

  const Measured tree = median_in_child(folder, /*through_tree=*/true);
  const Measured direct = median_in_child(folder, /*through_tree=*/false);
  const Peaks peak = peaks(requests, folder);

  std::printf("list_directory of %zu entries (%zu listed), median of %d runs\n", count, listed, kRuns);
  std::printf("  GNU ls -l                          %9.1f ms\n", ls_ms);
  std::printf("  list_directory in process          %9.1f ms   ratio to ls -l %.2f\n", core_ms, core_ms / ls_ms);
  std::printf("  sorvanta-headless (start+JSON)     %9.1f ms   ratio to ls -l %.2f\n", headless_ms,
              headless_ms / ls_ms);
  std::printf("peak memory (max RSS), min and median of %d runs each, interleaved\n", kRuns);
  std::printf("  sorvanta-headless list_directory   %9.1f %9.1f MiB\n", peak.ours.front(), peak.ours[kRuns / 2]);
  std::printf("  GNU ls -l                          %9.1f %9.1f MiB\n", peak.ls.front(), peak.ls[kRuns / 2]);
  std::printf("  ratio headless / ls -l             %9.2f %9.2f\n", peak.ours.front() / peak.ls.front(),
              peak.ours[kRuns / 2] / peak.ls[kRuns / 2]);
  std::printf("listing and its answer text (%zu bytes): list, write and free; peak memory of the process\n",
              direct.bytes);
  std::printf("  through a JSON tree and its dump   %9.1f ms   peak %7.1f MiB\n", tree.ms, tree.peak);
  std::printf("  list_directory's own writer        %9.1f ms   peak %7.1f MiB\n", direct.ms, direct.peak);
  if (tree.bytes != direct.bytes)
    std::printf("  (the two texts differ in length: %zu against %zu)\n", tree.bytes, direct.bytes);
  return 0;
}
