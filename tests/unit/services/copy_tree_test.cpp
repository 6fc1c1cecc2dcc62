// copy_dir_recursive and copy_tree: trees, links followed or kept, cycles, never writing over.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "services/copy_tree.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

// Each test works in a temporary directory of its own, and `at` turns a relative name into a path
// inside it.
class CopyTree : public testing::Test {
 protected:
  TempDir dir_;
  fs::path at(const std::string& name) const { return dir_.path() / name; }
};

TEST_F(CopyTree, CopiesNestedFoldersIntoANewOrExistingFolder) {
  write_file(at("src/a.txt"), "a");
  write_file(at("src/x/y/z.txt"), "z");
  fs::create_directories(at("src/empty"));
  // The source is made read-only so that the copy must both receive the contents and end up with
  // the same permissions.
  fs::permissions(at("src/a.txt"), fs::perms::owner_read);

  // Neither out nor out/deeper exists yet, so the missing parents have to be created as well.
  EXPECT_EQ(outcome(commands::copy_dir_recursive(at("src"), at("out/deeper/copy"), platform::host_file_system())),
            "ok");
  EXPECT_EQ(read_file(at("out/deeper/copy/a.txt")), "a");
  EXPECT_EQ(read_file(at("out/deeper/copy/x/y/z.txt")), "z");
  EXPECT_TRUE(fs::is_directory(at("out/deeper/copy/empty")));
  EXPECT_EQ(fs::status(at("out/deeper/copy/a.txt")).permissions(), fs::perms::owner_read);

  // The folder x is on both sides, so this copy has to merge into it and leave the unrelated
  // keep.txt alone.
  fs::create_directories(at("existing/x"));
  write_file(at("existing/keep.txt"), "keep");
  EXPECT_EQ(outcome(commands::copy_dir_recursive(at("src"), at("existing"), platform::host_file_system())), "ok");
  EXPECT_EQ(read_file(at("existing/x/y/z.txt")), "z");
  EXPECT_EQ(read_file(at("existing/keep.txt")), "keep");
}

TEST_F(CopyTree, NeverWritesOverAFile) {
  write_file(at("src/a.txt"), "new");
  write_file(at("dst/a.txt"), "old");
  // Folders merge but files do not: a name already taken by a file ends the copy with an error.
  EXPECT_EQ(outcome(commands::copy_dir_recursive(at("src"), at("dst"), platform::host_file_system())),
            "IO error: File exists");
  EXPECT_EQ(read_file(at("dst/a.txt")), "old");
}

TEST_F(CopyTree, FollowsLinksToFilesAndFolders) {
  write_file(at("outside/file.txt"), "outside file");
  write_file(at("outside/dir/inner.txt"), "inner");
  write_file(at("src/real.txt"), "real");
  // Both targets lie outside src, so their contents can only reach the copy if the links are
  // followed. The copy then holds a real file and a real folder.
  fs::create_symlink(at("outside/file.txt"), at("src/to_file"));
  fs::create_directory_symlink(at("outside/dir"), at("src/to_dir"));

  EXPECT_EQ(outcome(commands::copy_dir_recursive(at("src"), at("dst"), platform::host_file_system())), "ok");
  EXPECT_FALSE(fs::is_symlink(at("dst/to_file")));
  EXPECT_EQ(read_file(at("dst/to_file")), "outside file");
  EXPECT_FALSE(fs::is_symlink(at("dst/to_dir")));
  EXPECT_EQ(read_file(at("dst/to_dir/inner.txt")), "inner");
}

TEST_F(CopyTree, KeepsLinksAsLinksWhenAsked) {
  write_file(at("src/real.txt"), "real");
  fs::create_symlink("real.txt", at("src/to_file"));
  // If followed, this link would lead back above src, and the next one would fail for want of a
  // target. Kept as links, neither is a problem.
  fs::create_symlink("..", at("src/up"));
  fs::create_symlink("nowhere", at("src/dangling"));

  EXPECT_EQ(
      outcome(commands::copy_tree(at("src"), at("dst"), commands::LinkPolicy::Keep, platform::host_file_system())),
      "ok");
  for (const auto& [name, target] : {std::pair{"to_file", "real.txt"}, {"up", ".."}, {"dangling", "nowhere"}}) {
    ASSERT_TRUE(fs::is_symlink(at("dst") / name)) << name;
    // The target is compared as stored text, so a relative one stays relative and to_file in the
    // copy points to the copy's own real.txt.
    EXPECT_EQ(fs::read_symlink(at("dst") / name), target);
  }
}

TEST_F(CopyTree, RefusesCyclesAndCopiesIntoItself) {
  write_file(at("src/sub/f.txt"), "f");
  // The link leads from src/sub back to src, so following it would give src/sub/back/sub/back and
  // so on without end. The error names the link, not the source folder.
  fs::create_directory_symlink("..", at("src/sub/back"));
  EXPECT_EQ(outcome(commands::copy_dir_recursive(at("src"), at("dst"), platform::host_file_system())),
            "Cannot copy a folder into itself: " + (at("src/sub/back")).string());

  // With the link gone, the destination is the only reason left for a refusal, and the error now
  // names src.
  fs::remove(at("src/sub/back"));
  // The last path means src/sub/x, so it must be recognised as lying inside src in spite of the
  // "..".
  for (const char* into : {"src", "src/sub/copy", "src/sub/../sub/x"}) {
    SCOPED_TRACE(into);
    EXPECT_EQ(outcome(commands::copy_dir_recursive(at("src"), at(into), platform::host_file_system())),
              "Cannot copy a folder into itself: " + at("src").string());
  }
  // The refusal has to come before any destination folder is made.
  EXPECT_FALSE(fs::exists(at("src/sub/copy")));
  EXPECT_FALSE(fs::exists(at("src/sub/x")));
}

TEST_F(CopyTree, RefusesALinkThatLeadsIntoTheCopy) {
  write_file(at("src/f.txt"), "f");
  fs::create_directories(at("dst"));
  // Neither src nor dst lies inside the other. Only this link joins them, and following it would
  // copy the copy into itself.
  fs::create_directory_symlink(at("dst"), at("src/to_dst"));
  EXPECT_EQ(outcome(commands::copy_dir_recursive(at("src"), at("dst"), platform::host_file_system())),
            "Cannot copy a folder into itself: " + at("src/to_dst").string());
}

TEST_F(CopyTree, DanglingLinkFailsWhenFollowed) {
  write_file(at("src/a.txt"), "a");
  fs::create_symlink("nowhere", at("src/dangling"));
  // A followed link without a target is an error and is not skipped. The test leaves open whether
  // a.txt was copied by then.
  EXPECT_EQ(outcome(commands::copy_dir_recursive(at("src"), at("dst"), platform::host_file_system())),
            "IO error: No such file or directory");
  EXPECT_EQ(outcome(commands::copy_dir_recursive(at("none"), at("dst2"), platform::host_file_system())),
            "IO error: No such file or directory");
  // A missing source must be noticed before the destination is created.
  EXPECT_FALSE(fs::exists(at("dst2")));
}

}  // namespace
