// Files of one size that differ only in one place, against copies and links.
#include "commands/scan/find_duplicates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "scan_support.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

// The groups as sets of file names, each with its digest, from the events.
std::map<std::string, std::set<std::string>> named_groups(scantest::Captured& events) {
  std::map<std::string, std::set<std::string>> out;
  for (const auto& [name, payload] : events.events) {
    if (name != "duplicates-partial") continue;
    for (const auto& g : payload.at("groups")) {
      auto& files = out[g.at("hash").get<std::string>()];
      for (const auto& f : g.at("files")) files.insert(f.at("name").get<std::string>());
    }
  }
  return out;
}

std::string changed_at(std::string text, std::size_t at) {
  text[at] = static_cast<char>(text[at] ^ 0x5a);
  return text;
}

}  // namespace

TEST(FindDuplicates, TellsApartFilesOfOneSizeWhereverTheyDiffer) {
  std::string base(64 * 1024, '\0');
  for (std::size_t i = 0; i < base.size(); ++i) base[i] = static_cast<char>('a' + i * 7 % 26);
  struct Case {
    std::string label;
    std::size_t size;        // the first bytes of `base`
    std::size_t differs_at;  // the one byte the other file changes
  };
  const Case cases[] = {
      {"head", base.size(), 0},
      {"tail", base.size(), base.size() - 1},
      {"middle", base.size(), base.size() / 2},
      {"just past the head sample", base.size(), 4096},
      {"just before the tail sample", base.size(), base.size() - 4097},
      {"small file", 5000, 2500},
      {"one byte over two samples", 8193, 4096},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string text = base.substr(0, c.size);
    write_file(dir.path() / "a.jpg", text);
    write_file(dir.path() / "b.jpg", changed_at(text, c.differs_at));
    write_file(dir.path() / "copy-of-a.jpg", text);
    write_file(dir.path() / "sub/other-copy-of-b.jpg", changed_at(text, c.differs_at));
    fs::create_hard_link(dir.path() / "a.jpg", dir.path() / "link-to-a.jpg");

    scantest::Captured events;
    const auto summary = commands::find_duplicates(std::nullopt, dir.path().string(), events.emitter());
    EXPECT_EQ(summary.total_groups, 2u) << c.label;
    std::set<std::string> of_a, of_b;
    for (const auto& [hash, names] : named_groups(events)) {
      EXPECT_EQ(hash.size(), 64u) << c.label;
      (names.count("b.jpg") ? of_b : of_a) = names;
    }
    EXPECT_EQ(of_b, (std::set<std::string>{"b.jpg", "other-copy-of-b.jpg"})) << c.label;
    // The link reaches the same file as a.jpg: whichever of the two paths the walk meets first stands for it.
    EXPECT_EQ(of_a.size(), 2u) << c.label;
    EXPECT_TRUE(of_a.count("copy-of-a.jpg")) << c.label;
  }
}

TEST(FindDuplicates, ProgressCountsEveryCandidateTakenUp) {
  TempDir dir;
  const std::string big(20000, 'x');
  for (int i = 0; i < 70; ++i) write_file(dir.path() / (std::to_string(i) + ".png"), big + std::to_string(i % 10));
  for (int i = 0; i < 3; ++i) write_file(dir.path() / ("s" + std::to_string(i) + ".png"), "tiny");
  scantest::Captured events;
  const auto summary = commands::find_duplicates(std::nullopt, dir.path().string(), events.emitter());
  EXPECT_EQ(summary.total_groups, 11u);
  std::vector<std::uint64_t> hash_progress;
  for (const auto& [name, payload] : events.events) {
    if (name == "duplicates-progress" && payload.at("phase") == "hash") {
      EXPECT_EQ(payload.at("candidates_total"), 73u);
      hash_progress.push_back(payload.at("scanned").get<std::uint64_t>());
    }
  }
  std::sort(hash_progress.begin(), hash_progress.end());
  EXPECT_EQ(hash_progress, (std::vector<std::uint64_t>{0, 0, 64}));
}
