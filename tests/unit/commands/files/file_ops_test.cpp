// create_dir, delete_item, rename_item, move_item and copy_item on real folders.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "commands/files/copy_item.h"
#include "commands/files/create_dir.h"
#include "commands/files/delete_item.h"
#include "commands/files/move_item.h"
#include "commands/files/rename_item.h"
#include "services/path_names.h"
#include "support/other_device.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

class FileOps : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so no test sees files left by another.
  TempDir dir_;
  // The name must be relative: joining an absolute one with operator/ would drop the temporary
  // folder and point at the real file system.
  std::string at(const std::string& name) const { return (dir_.path() / name).string(); }
};

TEST_F(FileOps, ItemPaths) {
  using commands::final_name;
  using commands::parent_folder;
  // A trailing "/" or "/." is skipped to reach the last real name. "..", the root and an empty
  // path have none, and the commands below turn that into "invalid path".
  EXPECT_EQ(final_name("/a/b.txt"), fs::path("b.txt"));
  EXPECT_EQ(final_name("/a/b/"), fs::path("b"));
  EXPECT_EQ(final_name("/a/b/."), fs::path("b"));
  EXPECT_EQ(final_name("b"), fs::path("b"));
  EXPECT_EQ(final_name("/a/.."), std::nullopt);
  EXPECT_EQ(final_name("/"), std::nullopt);
  EXPECT_EQ(final_name(""), std::nullopt);
  EXPECT_EQ(parent_folder("/x/a.txt"), fs::path("/x"));
  EXPECT_EQ(parent_folder("/x/a/"), fs::path("/x"));
  EXPECT_EQ(parent_folder("/a"), fs::path("/"));
  // A bare name has an empty parent, which is still a value; the root alone here has no parent at
  // all.
  EXPECT_EQ(parent_folder("a"), fs::path(""));
  EXPECT_EQ(parent_folder("/"), std::nullopt);
  EXPECT_TRUE(commands::is_same_or_inside("/a/b", "/a"));
  EXPECT_TRUE(commands::is_same_or_inside("/a", "/a"));
  // The comparison goes by whole path components: "/ab" starts with the text "/a" but is not
  // inside it.
  EXPECT_FALSE(commands::is_same_or_inside("/ab", "/a"));
  EXPECT_FALSE(commands::is_same_or_inside("/a", "/a/b"));
  // The number follows the whole name, extension included, rather than standing before ".pdf".
  EXPECT_EQ(commands::numbered_name("report.pdf", 2), fs::path("report.pdf (2)"));
  // Trailing separators and dots are cut because "link/" makes the system follow a link to its
  // folder, while "link" names the link itself. A leading "./" stays, and so does "..", since
  // removing it could change which folder is meant.
  const std::vector<std::pair<std::string, std::string>> items = {
      {"/a/link/", "/a/link"},
      {"/a/link/.", "/a/link"},
      {"/a//link/./", "/a/link"},
      {"link/", "link"},
      {"./x/", "./x"},
      {"/", "/"},
      {"/a/..", "/a/.."},
      {"", ""},
  };
  // Compares the native text: two fs::path values are equal by components, so a doubled separator
  // left in the result would go unnoticed.
  for (const auto& [in, out] : items) EXPECT_EQ(commands::item_path(in).native(), out) << in;
}

TEST_F(FileOps, CreateDir) {
  // Missing parents are created as well, and a folder that already exists counts as success. A
  // file in the way is an error, both as the last name and as a parent.
  EXPECT_EQ(outcome(commands::create_dir(at("a/b/c"))), "ok");
  EXPECT_TRUE(fs::is_directory(at("a/b/c")));
  EXPECT_EQ(outcome(commands::create_dir(at("a/b"))), "ok");
  write_file(at("file"), "x");
  EXPECT_EQ(outcome(commands::create_dir(at("file"))), "IO error: File exists");
  EXPECT_EQ(outcome(commands::create_dir(at("file/sub"))), "IO error: Not a directory");
}

TEST_F(FileOps, DeleteItem) {
  fs::create_directories(at("tree/sub"));
  write_file(at("tree/sub/f.txt"), "f");
  // The link points at a folder with contents, so deleting through it instead of deleting the link
  // would show as a lost f.txt.
  fs::create_directory_symlink(at("tree"), at("link"));
  write_file(at("plain"), "p");

  // A path without a last name would delete a folder it does not name.
  EXPECT_EQ(outcome(commands::delete_item(at("tree/sub/.."))), "invalid path");
  EXPECT_EQ(read_file(at("tree/sub/f.txt")), "f");
  EXPECT_EQ(outcome(commands::delete_item(at("link"))), "ok");
  // symlink_status looks at the link itself; a plain exists would follow it to the target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(at("link"))));
  EXPECT_EQ(read_file(at("tree/sub/f.txt")), "f");
  EXPECT_EQ(outcome(commands::delete_item(at("tree"))), "ok");
  EXPECT_EQ(outcome(commands::delete_item(at("plain"))), "ok");
  // Link, tree and plain file were the only things created, so an empty folder proves that the
  // tree went with its contents.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
  EXPECT_EQ(outcome(commands::delete_item(at("plain"))), "IO error: No such file or directory");
}

TEST_F(FileOps, RenameItem) {
  write_file(at("a.txt"), "alpha");
  write_file(at("c.txt"), "gamma");

  auto renamed = commands::rename_item(at("a.txt"), "b.txt");
  ASSERT_TRUE(renamed) << renamed.error().to_string();
  EXPECT_EQ(renamed.value(), at("b.txt"));
  EXPECT_EQ(read_file(at("b.txt")), "alpha");

  // The target exists here because it is the source. This must count as done and not fail like the
  // taken name c.txt below.
  auto same = commands::rename_item(at("b.txt"), "b.txt");
  ASSERT_TRUE(same);
  EXPECT_EQ(same.value(), at("b.txt"));
  EXPECT_EQ(read_file(at("b.txt")), "alpha");

  // A plain POSIX rename silently replaces an existing file, so a taken name has to be refused
  // explicitly. Both contents are read back to show that neither file was touched.
  EXPECT_EQ(outcome(commands::rename_item(at("b.txt"), "c.txt")), "IO error: File exists");
  EXPECT_EQ(read_file(at("b.txt")), "alpha");
  EXPECT_EQ(read_file(at("c.txt")), "gamma");
}

TEST_F(FileOps, MoveItem) {
  write_file(at("a.txt"), "alpha");
  write_file(at("dest/a2.txt"), "other");
  fs::create_directories(at("dest"));

  auto moved = commands::move_item(at("a.txt"), at("dest"));
  ASSERT_TRUE(moved) << moved.error().to_string();
  EXPECT_EQ(moved.value(), at("dest/a.txt"));
  EXPECT_EQ(read_file(at("dest/a.txt")), "alpha");

  // Moving an item into the folder it is already in succeeds and gives back the same path,
  // although the name is taken there, by the item itself.
  auto in_place = commands::move_item(at("dest/a.txt"), at("dest"));
  ASSERT_TRUE(in_place);
  EXPECT_EQ(in_place.value(), at("dest/a.txt"));

  write_file(at("a.txt"), "new alpha");
  // Unlike copy_item, which picks a numbered name, a move stops when the name is taken and leaves
  // both files as they were.
  EXPECT_EQ(outcome(commands::move_item(at("a.txt"), at("dest"))), "IO error: File exists");
  EXPECT_EQ(read_file(at("a.txt")), "new alpha");
  EXPECT_EQ(read_file(at("dest/a.txt")), "alpha");
}

TEST_F(FileOps, MoveItemToAnotherFileSystemFailsAndKeepsTheFile) {
  const auto far = testsupport::temp_dir_on_other_device(dir_.path());
  if (!far) GTEST_SKIP() << "no second file system at /dev/shm";
  const fs::path target_dir = far->path();
  write_file(at("a.txt"), "alpha");

  // A rename cannot cross file systems. The error is passed on, with no copy and delete in its
  // place, so the source stays and nothing appears at the target.
  EXPECT_EQ(outcome(commands::move_item(at("a.txt"), target_dir.string())), "IO error: Invalid cross-device link");
  EXPECT_EQ(read_file(at("a.txt")), "alpha");
  EXPECT_FALSE(fs::exists(target_dir / "a.txt"));
}

TEST_F(FileOps, CopyItemOfFiles) {
  write_file(at("a.txt"), "alpha");
  // Read and write for the owner and read for the group is 0640. A new file under the common umask
  // 022 would get 0644, so equal permissions show that they were copied.
  fs::permissions(at("a.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_directories(at("dest"));
  fs::create_symlink(at("a.txt"), at("link.txt"));

  auto copied = commands::copy_item(at("a.txt"), at("dest"));
  ASSERT_TRUE(copied) << copied.error().to_string();
  EXPECT_EQ(copied.value(), at("dest/a.txt"));
  EXPECT_EQ(read_file(at("dest/a.txt")), "alpha");
  EXPECT_EQ(fs::status(at("dest/a.txt")).permissions(), fs::status(at("a.txt")).permissions());

  // Into the source's own folder: the source is never truncated, the copy takes a free name.
  auto beside = commands::copy_item(at("a.txt"), dir_.path().string());
  ASSERT_TRUE(beside) << beside.error().to_string();
  // Numbering starts at 1 and follows the extension, as in numbered_name.
  EXPECT_EQ(beside.value(), at("a.txt (1)"));
  EXPECT_EQ(read_file(at("a.txt")), "alpha");
  EXPECT_EQ(read_file(at("a.txt (1)")), "alpha");

  // A taken name in the destination is left as it was.
  write_file(at("b.txt"), "new");
  write_file(at("dest/b.txt"), "old");
  auto again = commands::copy_item(at("b.txt"), at("dest"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value(), at("dest/b.txt (1)"));
  EXPECT_EQ(read_file(at("dest/b.txt")), "old");

  // A link is followed: the copy holds the contents.
  auto through_link = commands::copy_item(at("link.txt"), at("dest"));
  ASSERT_TRUE(through_link);
  // fs::exists or a read would pass for a copied link too, so the type of the new item is checked
  // as well.
  EXPECT_FALSE(fs::is_symlink(at("dest/link.txt")));
  EXPECT_EQ(read_file(at("dest/link.txt")), "alpha");
}

TEST_F(FileOps, CopyItemOfFolders) {
  write_file(at("src/sub/f.txt"), "f");
  // An empty "src" already stands in the destination, so a copy that merged into it would leave
  // sub there; the copy must become "src (1)" instead.
  fs::create_directories(at("dest/src"));

  auto copied = commands::copy_item(at("src"), at("dest"));
  ASSERT_TRUE(copied) << copied.error().to_string();
  EXPECT_EQ(copied.value(), at("dest/src (1)"));
  EXPECT_EQ(read_file(at("dest/src (1)/sub/f.txt")), "f");
  EXPECT_TRUE(fs::is_empty(at("dest/src")));

  // A folder copied into itself or below itself would keep meeting its own copy. Both depths are
  // refused, and the checks after the loop show that no partial folder was left behind.
  for (const char* into : {"src", "src/sub"}) {
    SCOPED_TRACE(into);
    EXPECT_EQ(outcome(commands::copy_item(at("src"), at(into))), "Cannot copy a folder into itself: " + at("src"));
  }
  EXPECT_FALSE(fs::exists(at("src/src")));
  EXPECT_FALSE(fs::exists(at("src/sub/src")));
}

TEST_F(FileOps, ErrorTexts) {
  write_file(at("f.txt"), "f");
  fs::create_directories(at("d"));
  const std::string enoent = "IO error: No such file or directory";
  // The command sits in a function so that it runs in the loop below, in table order, and not
  // while the table is being built.
  struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
  };
  // The new name for a rename must be a single component: "d/g.txt" or "/tmp/x" would turn the
  // rename into a move, and ".." names the parent. Paths ending in "/.." and the root are refused
  // for their form, before the file system has a say.
  const std::vector<Case> cases = {
      {"rename missing", [&] { return outcome(commands::rename_item(at("none"), "x")); }, enoent},
      {"rename empty name", [&] { return outcome(commands::rename_item(at("f.txt"), "")); }, "invalid path"},
      {"rename to parent", [&] { return outcome(commands::rename_item(at("f.txt"), "..")); }, "invalid path"},
      {"rename with slash", [&] { return outcome(commands::rename_item(at("f.txt"), "d/g.txt")); }, "invalid path"},
      {"rename absolute", [&] { return outcome(commands::rename_item(at("f.txt"), "/tmp/x")); }, "invalid path"},
      {"move missing", [&] { return outcome(commands::move_item(at("none"), at("d"))); }, enoent},
      {"move parent ref", [&] { return outcome(commands::move_item(at("d/.."), at("d"))); }, "invalid path"},
      {"move root", [&] { return outcome(commands::move_item("/", at("d"))); }, "invalid path"},
      {"copy missing", [&] { return outcome(commands::copy_item(at("none"), at("d"))); }, enoent},
      {"copy parent ref", [&] { return outcome(commands::copy_item(at("d/.."), at("d"))); }, "invalid path"},
      {"copy into missing folder", [&] { return outcome(commands::copy_item(at("f.txt"), at("none"))); }, enoent},
      {"delete missing", [&] { return outcome(commands::delete_item(at("none"))); }, enoent},
      {"create over file", [&] { return outcome(commands::create_dir(at("f.txt"))); }, "IO error: File exists"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
  // f.txt is the source of several cases and the target of the last one, so its contents show that
  // no refused command changed it.
  EXPECT_EQ(read_file(at("f.txt")), "f");
}

}  // namespace
