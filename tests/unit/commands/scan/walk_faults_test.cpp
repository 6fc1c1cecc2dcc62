// The scan walker reads folders through the seam: a folder that cannot be read is passed over
// and the walk goes on; it never holds more than ten folders open, also while batches of files
// hold theirs on the pool; batches of picked files still give the Parts' batches and sums.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>

#include "commands/scan/analyze_storage.h"
#include "commands/scan/list_files_by_kind.h"
#include "commands/scan/search_file_content.h"
#include "commands/scan/search_files.h"
#include "services/scan_walk.h"
#include "scan_support.h"
#include "support/fault_fs.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testsupport::Call;
using testsupport::FaultFs;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

std::set<std::string> found_names(scantest::Captured& events, const std::string& event,
                                  const std::string& key = "entries") {
  std::set<std::string> out;
  for (const auto& [name, payload] : events.events) {
    if (name != event) continue;
    for (const auto& entry : payload.at(key)) out.insert(entry.at("name").get<std::string>());
  }
  return out;
}

std::set<std::string> content_hits(const fs::path& root, FaultFs& files) {
  scantest::Captured events;
  commands::search_file_content(std::nullopt, root.string(), "needle", std::nullopt, std::nullopt, std::nullopt,
                                events.emitter(), files);
  return found_names(events, "content-search-partial", "results");
}

// Open descriptors of folders below `root`.
std::size_t open_folders_below(const fs::path& root) {
  std::size_t n = 0;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = fs::read_symlink(fd.path(), ec);
    if (!ec && target.native().starts_with(root.native()) && fs::is_directory(target, ec)) ++n;
  }
  return n;
}

}  // namespace

TEST(ScanWalkFaults, AnUnreadableFolderIsSkippedAndTheWalkGoesOn) {
  for (const auto& c : testsupport::kUnreadableFolders) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path root = dir.path() / "root";
    for (const char* sub : {"a", "b", "c"}) write_file(root / sub / (std::string("hit-") + sub + ".txt"), "");
    write_file(root / "hit-top.txt", "");
    FaultFs files;
    fs::path failed;
    files.fail_when(Call::ReadFolder, testsupport::first_folder_below_fails(root, c.errnum, failed));
    scantest::Captured events;
    const auto summary = commands::search_files(std::nullopt, root.string(), {"hit", std::nullopt, true}, std::nullopt,
                                                events.emitter(), files);
    ASSERT_FALSE(failed.empty());
    std::set<std::string> expected{"hit-top.txt", "hit-a.txt", "hit-b.txt", "hit-c.txt"};
    expected.erase("hit-" + failed.filename().string() + ".txt");
    EXPECT_EQ(found_names(events, "search-files-partial"), expected);
    EXPECT_EQ(summary.total, 3u);
  }
}

TEST(ScanWalkFaults, AFileWhoseMetadataCannotBeReadIsNotListed) {
  TempDir dir;
  write_file(dir.path() / "keep-1.txt", "");
  write_file(dir.path() / "keep-2.txt", "");
  FaultFs files;
  files.fail_when(Call::StatusIn, [](const fs::path& path, const fs::path&) -> std::error_code {
    if (path.filename() == "keep-2.txt") return {ENOENT, std::generic_category()};
    return {};
  });
  scantest::Captured events;
  const auto summary = commands::search_files(std::nullopt, dir.path().string(), {"keep", std::nullopt, false},
                                              std::nullopt, events.emitter(), files);
  EXPECT_EQ(found_names(events, "search-files-partial"), (std::set<std::string>{"keep-1.txt"}));
  EXPECT_EQ(summary.total, 1u);
}

TEST(ScanWalkFaults, AFileThatCannotBeOpenedInItsFolderIsSkippedAndTheSearchGoesOn) {
  TempDir dir;
  for (const char* name : {"a.txt", "b.txt", "sub/c.txt"}) write_file(dir.path() / name, "a needle here\n");
  for (const int errnum : {EACCES, ENOENT, EIO}) {
    SCOPED_TRACE(errnum);
    FaultFs files;
    files.fail_when(Call::OpenWalkedIn, [errnum](const fs::path& path, const fs::path&) -> std::error_code {
      if (path.filename() == "b.txt") return {errnum, std::generic_category()};
      return {};
    });
    EXPECT_EQ(content_hits(dir.path(), files), (std::set<std::string>{"a.txt", "c.txt"}));
  }
}

// Batches on the pool hold their folders open: a wide tree of small folders has more of them
// ready than the walk may hold, and a deep one needs the walk's own folders as well.
TEST(ScanWalkFaults, ContentSearchHoldsAtMostTenFoldersOpen) {
  TempDir dir;
  std::set<std::string> expected;
  fs::path deep = dir.path() / "deep";
  for (int level = 0; level < 15; ++level) {
    deep /= "d" + std::to_string(level);
    write_file(deep / ("deep" + std::to_string(level) + ".txt"), "needle\n");
    expected.insert("deep" + std::to_string(level) + ".txt");
  }
  for (int folder = 0; folder < 40; ++folder) {
    for (int file = 0; file < 20; ++file) {
      const std::string name = std::to_string(folder) + "-" + std::to_string(file) + ".txt";
      write_file(dir.path() / "wide" / std::to_string(folder) / name, "needle\n");
      expected.insert(name);
    }
  }
  // Only the walk opens folders, so while it is about to open one the count can only fall.
  FaultFs files;
  std::size_t most = 0;
  const auto count_open = [&](const fs::path&, const fs::path&) -> std::error_code {
    most = std::max(most, open_folders_below(dir.path()) + 1);
    return {};
  };
  files.fail_when(Call::ReadFolder, count_open);
  files.fail_when(Call::OpenFolderIn, count_open);  // a folder closed on the way down, opened again
  EXPECT_EQ(content_hits(dir.path(), files), expected);
  EXPECT_LE(most, commands::kMaxOpenFolders);
}

TEST(ScanWalkFaults, AtMostTenFoldersOpenInADeepTree) {
  TempDir dir;
  fs::path deep = dir.path();
  for (int level = 0; level < 15; ++level) {
    deep /= "d" + std::to_string(level);
    write_file(deep / ("f" + std::to_string(level) + ".png"), "xy");
  }
  std::size_t most = 0;
  std::set<std::string> stat_ed;
  commands::walk_tree(
      dir.path(), {},
      [&](const commands::WalkItem& item) {
        most = std::max(most, open_folders_below(dir.path()));
        if (item.is_regular() && commands::walk_status(item, true)) stat_ed.insert(item.path.filename().string());
        return commands::Visit::Continue;
      },
      platform::host_file_system());
  EXPECT_LE(most, commands::kMaxOpenFolders);
  EXPECT_EQ(stat_ed.size(), 15u);  // each relative to its folder, open again where it was closed

  scantest::Captured events;
  const auto listed = commands::list_files_by_kind(std::nullopt, dir.path().string(), std::nullopt, {"image"}, 20,
                                                   events.emitter(), platform::host_file_system());
  EXPECT_EQ(listed.total, 15u);
  const auto storage = commands::analyze_roots({dir.path().string()}, 20, platform::host_file_system());
  EXPECT_EQ(storage.total_analyzed, 30u);
}

TEST(ScanWalkFaults, BatchesOfPickedFilesKeepEventsAndSums) {
  TempDir dir;
  // Three folders of 300 files: more than one batch per folder, sizes 1 to 900.
  for (int i = 1; i <= 900; ++i) {
    const char* ext = i % 3 == 0 ? ".png" : ".txt";
    write_file(dir.path() / ("f" + std::to_string(i % 3)) / (std::to_string(i) + ext), std::string(i, 'x'));
  }
  scantest::Captured events;
  const auto listed = commands::list_files_by_kind(std::nullopt, dir.path().string(), std::nullopt, {"image"},
                                                   std::nullopt, events.emitter(), platform::host_file_system());
  EXPECT_EQ(events.sizes("kind-files-partial", "entries"), (std::vector<std::size_t>{100, 100, 100}));
  EXPECT_EQ(listed.total, 300u);

  const auto storage = commands::analyze_roots({dir.path().string()}, 5, platform::host_file_system());
  EXPECT_EQ(storage.total_analyzed, 900u * 901u / 2);
  ASSERT_EQ(storage.largest_files.size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(storage.largest_files[i].size, 900 - i);
  for (const auto& c : storage.categories) EXPECT_EQ(c.count, c.kind == "image" ? 300u : 600u);
}

// A walk that leaves out pseudo file systems decides by the seam's mount table: a folder
// mounted as proc is visited but not entered, one mounted as tmpfs is entered.
TEST(ScanWalkFaults, PseudoFileSystemsOfTheMountTableAreNotEntered) {
  TempDir dir;
  const fs::path root = dir.path() / "root";
  write_file(root / "kernel" / "inside-kernel.txt", "");
  write_file(root / "memory" / "inside-memory.txt", "");
  FaultFs files;
  files.mountinfo =
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "40 28 0:5 / " +
      (root / "kernel").string() +
      " rw - proc proc rw\n"
      "41 28 0:6 / " +
      (root / "memory").string() + " rw - tmpfs tmpfs rw\n";
  commands::WalkSettings settings;
  settings.skip_pseudo_file_systems = true;
  std::set<std::string> names;
  commands::walk_tree(
      root, settings,
      [&](const commands::WalkItem& item) {
        names.insert(item.path.filename().string());
        return commands::Visit::Continue;
      },
      files);
  EXPECT_EQ(names, (std::set<std::string>{"root", "kernel", "memory", "inside-memory.txt"}));
  EXPECT_TRUE(commands::is_pseudo_mount_point(root / "kernel", files));
  EXPECT_FALSE(commands::is_pseudo_mount_point(root / "memory", files));
}
