// Benchmark: `list_directory` of a folder with 100,000 entries against GNU `ls -l`, both
// measured in this run on the same generated folder. Prints the median times and ratios.
//   list_directory_bench [entries]      (default 100000)
// Not a test: nothing here asserts a time.
#include <fcntl.h>
#include <stdlib.h>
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
#include "platform/child_process.h"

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
    auto r = commands::list_directory(folder.string());
    if (!r) throw std::runtime_error(r.error().to_string());
    listed = r->size();
  });
  const double headless_ms = median_ms([&] {
    must_succeed(platform::run_child({SORVANTA_HEADLESS_BIN}, limit, headless_options), "sorvanta-headless");
  });
  const double ls_ms = median_ms([&] {
    must_succeed(platform::run_child({"ls", "-l", "--", folder.string()}, limit, ls_options), "ls -l");
  });

  std::printf("list_directory of %zu entries (%zu listed), median of %d runs\n", count, listed, kRuns);
  std::printf("  GNU ls -l                          %9.1f ms\n", ls_ms);
  std::printf("  list_directory in process          %9.1f ms   ratio to ls -l %.2f\n", core_ms, core_ms / ls_ms);
  std::printf("  sorvanta-headless (start+JSON)     %9.1f ms   ratio to ls -l %.2f\n", headless_ms,
              headless_ms / ls_ms);
  return 0;
}
