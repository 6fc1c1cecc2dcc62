// Benchmark: the scans against their peer tools on one generated tree (warm cache), each
// measured in this run: `search_files` against fdfind, `search_file_content` against rg,
// `find_duplicates` against jdupes and rdfind, `analyze_storage` against gdu and `du -s`.
// Also the time to the first streamed batch of the name search. Peers missing from PATH are
// named and left out.
//   scan_bench [files]      (default 200000)
// Not a test: nothing here asserts a time.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "commands/scan/analyze_storage.h"
#include "commands/scan/find_duplicates.h"
#include "commands/scan/search_file_content.h"
#include "commands/scan/search_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// An odd count gives the sorted times one middle element, so no two values need averaging.
constexpr int kRuns = 3;

// Runs the callback three times on a monotonic clock and returns the sorted times[3 / 2], that is
// times[1]. One slow run, such as a first one on a cold cache, therefore does not move the result.
double median_seconds(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The shell itself looks the tool up and exits with 0 when it finds it. The name is pasted in
// unquoted, so it must be a plain word.
bool on_path(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Because 200 and 7 share no factor, the files spread over up to 1400 folders, about 143 in each
// at the default count.
void make_tree(const fs::path& root, int files) {
  for (int i = 0; i < files; ++i) {
    const fs::path dir = root / fmt::format("d{}", i % 200) / fmt::format("e{}", i % 7);
    fs::create_directories(dir);
    const char* ext = i % 3 == 0 ? "txt" : (i % 3 == 1 ? "jpg" : "bin");
    // Contents repeat by design: 50 line numbers, with or without the needle, give at most 100
    // distinct texts, so the duplicate finders meet large groups of equal files. At 200000 files,
    // 2062 of them hold the needle.
    std::ofstream(dir / fmt::format("file{}.{}", i, ext))
        << "line " << (i % 50) << (i % 97 == 0 ? " needle" : "") << "\n";
  }
}

void report(const std::string& ours_name, double ours, const std::vector<std::pair<std::string, std::string>>& peers) {
  fmt::print("{:<22} {:8.3f} s\n", ours_name, ours);
  for (const auto& [tool, command] : peers) {
    if (!on_path(tool)) {
      fmt::print("  {:<20} not installed\n", tool);
      continue;
    }
    // The time includes starting the shell and the tool, while our own scans run inside this
    // process. Output is discarded so that printing does not count.
    const double t = median_seconds([&] { (void)std::system((command + " >/dev/null 2>&1").c_str()); });
    // A ratio below 1 means our scan was faster: 0.5 s against 2 s prints 0.25.
    fmt::print("  {:<20} {:8.3f} s   ratio {:.2f}\n", tool, t, ours / t);
  }
}

// Runs `seen` at each event.
class OnEvent final : public commands::EventSink {
 public:
  explicit OnEvent(std::function<void()> seen) : seen_(std::move(seen)) {}

 protected:
  void receive(std::string_view, const common::Json&) const override { seen_(); }
  void receive(std::string_view, const common::JsonText&) const override { seen_(); }

 private:
  std::function<void()> seen_;
};

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 200000;
  // The process id keeps benchmarks running at the same time out of each other's trees.
  const fs::path root = fs::temp_directory_path() / fmt::format("sorvanta-scan-bench-{}", ::getpid());
  make_tree(root, files);
  const std::string r = root.string();
  const commands::NoEvents quiet;

  // Negative means no event has arrived yet, so only the first one sets the time; without any
  // event the line below prints -1000.0 ms.
  double first_batch = -1;
  const auto start = Clock::now();
  commands::search_files({}, r, {"file", 64, false}, std::nullopt, OnEvent([&] {
                           if (first_batch < 0)
                             first_batch = std::chrono::duration<double>(Clock::now() - start).count();
                         }),
                         platform::host_file_system());
  fmt::print("{} files; first name-search batch after {:.1f} ms\n", files, first_batch * 1000);

  report("search_files", median_seconds([&] {
           commands::search_files({}, r, {"file1", 64, false}, {}, quiet, platform::host_file_system());
         }),
         {{"fdfind", "fdfind -u file1 " + r}});
  report("search_file_content", median_seconds([&] {
           commands::search_file_content({}, r, "needle", 64, {}, {}, quiet, platform::host_file_system());
         }),
         {{"rg", "rg -i -uu needle " + r}});
  report("find_duplicates",
         median_seconds([&] { commands::find_duplicates({}, r, quiet, platform::host_file_system()); }),
         {{"jdupes", "jdupes -r " + r}, {"rdfind", "rdfind -dryrun true -outputname /dev/null " + r}});
  report("analyze_storage", median_seconds([&] { commands::analyze_roots({r}, 64, platform::host_file_system()); }),
         {{"gdu", "gdu -n " + r}, {"du", "du -s " + r}});

  // RUSAGE_SELF leaves out the peer tools, which are child processes. Linux reports ru_maxrss in
  // KiB, hence the division.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  fmt::print("peak memory {} MiB\n", usage.ru_maxrss / 1024);
  fs::remove_all(root);
  return 0;
}
