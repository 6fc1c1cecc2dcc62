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
#include "services/hashing.h"
#include "bench_support.h"

namespace {

namespace fs = std::filesystem;
using bench::best_of;
using bench::run_tool;

// The fixed seed gives the same bytes on every run for a given size. The stream closes on return,
// so the data has been handed to the system before hashing starts.
void write_random_file(const fs::path& path, std::size_t mib) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 gen(42);
  // 131,072 words of 8 bytes make one block of 1 MiB, so memory use stays the same whatever the
  // file size.
  std::vector<std::uint64_t> block((1 << 20) / sizeof(std::uint64_t));
  for (std::size_t i = 0; i < mib; ++i) {
    for (auto& word : block) word = gen();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

// A peer time of zero or less means the tool could not be run, and only our half of the row is
// printed. For 1 GiB, 0.5 s against 1.0 s gives 2.00 and 1.00 GiB/s and a ratio of 0.50; below 1
// means ours is faster.
void report(const std::string& ours_name, double ours, const std::string& peer_name, double peer, double gib) {
  if (peer <= 0) {
    fmt::print("{:<28} {:7.3f} s  {:6.2f} GiB/s   ({} not available)\n", ours_name, ours, gib / ours, peer_name);
    return;
  }
  fmt::print("{:<28} {:7.3f} s  {:6.2f} GiB/s | {:<26} {:7.3f} s  {:6.2f} GiB/s | ratio ours/peer {:5.2f}\n", ours_name,
             ours, gib / ours, peer_name, peer, gib / peer, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const double gib = static_cast<double>(mib) / 1024.0;
  const int runs = 3;
  bench::TempFolder folder("sorvanta-hash-bench");
  const fs::path file = folder.path / "data.bin";
  write_random_file(file, mib);
  fmt::print("hash_bench: {} MiB file, best of {} runs, file in the page cache\n", mib, runs);

  // The timed calls below discard their results, so a file that cannot be hashed has to stop the
  // run here.
  auto check = commands::blake3_of(file, platform::host_file_system());  // also warms the page cache
  if (!check) {
    fmt::print(stderr, "{}\n", check.error().to_string());
    return 1;
  }
  const std::string path = file.string();
  // The first, untimed run finds out whether the tool works and yields -1 for report if not. The
  // timings after it include starting the process, which our in-process calls do not have.
  auto tool_time = [&](std::vector<std::string> argv) {
    if (!run_tool(argv)) return -1.0;
    return best_of(runs, [&] { run_tool(argv); });
  };

  const double b3 = best_of(runs,
                            [&] { (void)commands::calculate_hash(path, "blake3", platform::host_file_system()); });
  const double sha = best_of(runs,
                             [&] { (void)commands::calculate_hash(path, "sha256", platform::host_file_system()); });
  report("calculate_hash blake3", b3, "b3sum", tool_time({"b3sum", "--", path}), gib);
  // Sets the same blake3 time against b3sum held to one thread, beside the row above with its
  // default thread count.
  report("calculate_hash blake3", b3, "b3sum --num-threads 1", tool_time({"b3sum", "--num-threads", "1", "--", path}),
         gib);
  report("calculate_hash sha256", sha, "sha256sum", tool_time({"sha256sum", "--", path}), gib);
  return 0;
}
