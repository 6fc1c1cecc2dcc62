// `list_all_files`: regular files under a folder, hidden and skipped folders left out, capped.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/classify/list_all_files.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::write_file;

// Names come back sorted because a folder walk has no fixed order. A failed listing is recorded as
// a test failure and gives an empty vector, so tests that expect emptiness also depend on the
// check here.
std::vector<std::string> listed_names(const fs::path& root, std::size_t cap = commands::kListAllFilesCap) {
  auto listed = commands::list_all_files(root.string(), platform::host_file_system(), cap);
  EXPECT_TRUE(listed) << (listed ? "" : listed.error());
  std::vector<std::string> out;
  if (listed) {
    for (const auto& t : listed.value()) out.push_back(t.name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ListAllFiles, MissingRootIsTheOnlyError) {
  // An empty root is treated as missing too; its message then ends right after the colon and
  // space.
  for (const std::string& root : {std::string("/no/such/folder"), std::string()}) {
    auto listed = commands::list_all_files(root, platform::host_file_system());
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), "Directory does not exist: " + root);
  }
}

TEST(ListAllFiles, LeavesOutHiddenEntriesSkippedFoldersAndLinks) {
  TempDir dir;
  const auto root = dir.path() / "build";  // a root named like a skipped folder is still walked
  write_file(root / "a.txt", "a");
  // An ordinary subfolder is walked, so b.jpg is listed, while e.rs further down shows that
  // skipped folder names count below the top level as well.
  write_file(root / "sub/b.jpg", "b");
  write_file(root / ".hidden.txt", "h");
  write_file(root / ".cache/c.txt", "c");
  write_file(root / "node_modules/d.js", "d");
  write_file(root / "sub/target/e.rs", "e");
  write_file(root / "Photos.app/f.txt", "f");
  write_file(dir.path() / "outside/g.txt", "g");
  // Following these links would add link.txt for the first and bring in g.txt from outside the
  // root for the second.
  fs::create_symlink(root / "a.txt", root / "link.txt");
  fs::create_directory_symlink(dir.path() / "outside", root / "linked");
  EXPECT_EQ(listed_names(root), (std::vector<std::string>{"a.txt", "b.jpg"}));

  auto listed = commands::list_all_files(root.string(), platform::host_file_system());
  ASSERT_TRUE(listed);
  // Entries are picked out by name since their order is not fixed; the exact comparison above has
  // already shown that both are listed.
  for (const auto& t : listed.value()) {
    if (t.name == "a.txt") {
      EXPECT_EQ(t.path, (root / "a.txt").string());
      EXPECT_EQ(t.kind, "text");
    }
    if (t.name == "b.jpg") {
      EXPECT_EQ(t.kind, "image");
    }
  }
}

TEST(ListAllFiles, HiddenRootEmptyFolderSingleFileAndTheCap) {
  TempDir dir;
  // A hidden root gives an empty list and no error, unlike the root named build above, which is
  // walked.
  write_file(dir.path() / ".secret/a.txt", "a");
  EXPECT_TRUE(listed_names(dir.path() / ".secret").empty());
  fs::create_directories(dir.path() / "empty");
  EXPECT_TRUE(listed_names(dir.path() / "empty").empty());
  // A root that is itself a regular file is answered as a list of that one file.
  write_file(dir.path() / "one/file.pdf", "x");
  EXPECT_EQ(listed_names(dir.path() / "one/file.pdf"), (std::vector<std::string>{"file.pdf"}));
  for (int i = 0; i < 5; ++i) write_file(dir.path() / fmt::format("many/f{}.txt", i), "x");
  // Of five files a cap of 3 keeps three and still succeeds; a cap equal to the count, 5, drops
  // none.
  EXPECT_EQ(listed_names(dir.path() / "many", 3).size(), 3u);
  EXPECT_EQ(listed_names(dir.path() / "many", 5).size(), 5u);
}

}  // namespace
