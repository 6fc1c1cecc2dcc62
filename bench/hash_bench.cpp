// calculate_hash on a 1 GiB file against b3sum and sha256sum, measured in the same run.
// Usage: hash_bench [size in MiB, default 1024]. The file lives in a private temporary folder
// (mkdtemp) that is removed at the end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "commands/files/calculate_hash.h"
#include "commands/shared/hashing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string templ = (fs::temp_directory_path() / "sorvanta-hash-bench-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = templ;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

void write_random_file(const fs::path& path, std::size_t mib) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 gen(42);
  std::vector<std::uint64_t> block((1 << 20) / sizeof(std::uint64_t));
  for (std::size_t i = 0; i < mib; ++i) {
    for (auto& word : block) word = gen();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a tool with its output discarded; false when it cannot run or fails.
bool run_tool(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The best of `runs` timings.
double best_of(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, seconds(work));
  return best;
}

void report(const std::string& ours_name, double ours, const std::string& peer_name, double peer, double gib) {
  if (peer <= 0) {
    fmt::print("{:<28} {:7.3f} s  {:6.2f} GiB/s   ({} not available)\n", ours_name, ours, gib / ours, peer_name);
    return;
  }
  fmt::print("{:<28} {:7.3f} s  {:6.2f} GiB/s | {:<26} {:7.3f} s  {:6.2f} GiB/s | ratio ours/peer {:5.2f}\n",
             ours_name, ours, gib / ours, peer_name, peer, gib / peer, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const double gib = static_cast<double>(mib) / 1024.0;
  const int runs = 3;
  TempFolder folder;
  const fs::path file = folder.path / "data.bin";
  write_random_file(file, mib);
  fmt::print("hash_bench: {} MiB file, best of {} runs, file in the page cache\n", mib, runs);

  auto check = commands::blake3_of(file);  // also warms the page cache
  if (!check) {
    fmt::print(stderr, "{}\n", check.error().to_string());
    return 1;
  }
  const std::string path = file.string();
  auto tool_time = [&](std::vector<std::string> argv) {
    if (!run_tool(argv)) return -1.0;
    return best_of(runs, [&] { run_tool(argv); });
  };

  const double b3 = best_of(runs, [&] { (void)commands::calculate_hash(path, "blake3"); });
  const double sha = best_of(runs, [&] { (void)commands::calculate_hash(path, "sha256"); });
  report("calculate_hash blake3", b3, "b3sum", tool_time({"b3sum", "--", path}), gib);
  report("calculate_hash blake3", b3, "b3sum --num-threads 1", tool_time({"b3sum", "--num-threads", "1", "--", path}),
         gib);
  report("calculate_hash sha256", sha, "sha256sum", tool_time({"sha256sum", "--", path}), gib);
  return 0;
}
