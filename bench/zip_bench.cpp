// `compress` of a tree against `zip -r`, and `decompress` against `unzip`, in the same run.
// Usage: zip_bench [tree size in MiB, default 1024]. The tree (files of 4 MiB, half random,
// half repetitive text) lives in a private temporary folder removed at the end.
// One timed run of ours on a given folder (for bench/run-zip-bench, which times the peers):
//   zip_bench compress DIR DEST      zip_bench export DIR DEST PASSPHRASE
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_support.h"
#include "commands/zip/compress.h"
#include "commands/zip/decompress.h"
#include "commands/zip/export_encrypted_zip.h"

namespace {

namespace fs = std::filesystem;

void write_tree(const fs::path& root, std::size_t mib) {
  std::mt19937_64 gen(7);
  std::vector<std::uint64_t> block((1 << 20) / sizeof(std::uint64_t));
  const std::string line = "The archive benchmark writes lines that compress well, line after line.\n";
  for (std::size_t file = 0; file * 4 < mib; ++file) {
    const fs::path dir = root / fmt::format("d{}", file % 16);
    fs::create_directories(dir);
    std::ofstream out(dir / fmt::format("f{}.bin", file), std::ios::binary);
    for (int m = 0; m < 4; ++m) {
      if (file % 2 == 0) {
        for (auto& word : block) word = gen();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
      } else {
        for (std::size_t written = 0; written < (1u << 20); written += line.size()) out << line;
      }
    }
  }
}

void report(const std::string& ours_name, double ours, const std::string& peer_name, double peer) {
  if (peer <= 0) {
    fmt::print("{:<12} {:7.3f} s   ({} not available)\n", ours_name, ours, peer_name);
    return;
  }
  fmt::print("{:<12} {:7.3f} s | {:<10} {:7.3f} s | ratio ours/peer {:5.2f}\n", ours_name, ours, peer_name, peer,
             ours / peer);
}

// `compress` or the encrypted export of `dir` into `dest`, once; the seconds on stdout.
int run_once(const std::string& mode, const std::string& dir, const std::string& dest, const std::string& key) {
  bool ok = false;
  const double took = bench::seconds([&] {
    if (mode == "compress") {
      ok = commands::compress({dir}, dest, platform::host_file_system()).ok();
      return;
    }
    auto files = platform::shared_host_file_system();
    ok = commands::build_encrypted_zip({dir}, key, dest, commands::NoEvents(), *files).ok();
  });
  fmt::print("{:.3f}\n", took);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4) return run_once(argv[1], argv[2], argv[3], argc > 4 ? argv[4] : "");
  const std::size_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  bench::TempFolder folder("sorvanta-zip-bench");
  const fs::path tree = folder.path / "tree";
  write_tree(tree, mib);
  fmt::print("zip_bench: {} MiB tree, one run each, tree in the page cache\n", mib);
  const fs::path ours = folder.path / "ours.zip";
  const fs::path theirs = folder.path / "theirs.zip";

  const double compress = bench::seconds(
      [&] { (void)commands::compress({tree.string()}, ours.string(), platform::host_file_system()); });
  const bool zip_ok = bench::run_tool(
      {"sh", "-c", fmt::format("cd '{}' && zip -qr '{}' .", tree.string(), theirs.string())});
  const double zip = zip_ok ? bench::seconds([&] {
    fs::remove(theirs);
    bench::run_tool({"sh", "-c", fmt::format("cd '{}' && zip -qr '{}' .", tree.string(), theirs.string())});
  })
                            : -1;
  report("compress", compress, "zip -r", zip);

  const double decompress = bench::seconds([&] {
    (void)commands::decompress(ours.string(), (folder.path / "out-ours").string(), platform::host_file_system());
  });
  const double unzip = bench::seconds([&] {
    bench::run_tool({"unzip", "-qo", ours.string(), "-d", (folder.path / "out-theirs").string()});
  });
  report("decompress", decompress, "unzip", unzip);
  return 0;
}
