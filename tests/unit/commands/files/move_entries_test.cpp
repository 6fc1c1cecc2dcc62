// move_entries: numbered names, the self-check, and the copy fallback across file systems.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "commands/files/move_entries.h"
#include "support/fault_fs.h"
#include "support/other_device.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;
using Paths = std::vector<std::string>;

using testsupport::Call;
using testsupport::FaultFs;

// Gives each test its own temp folder and a sample tree whose links show whether a move keeps
// links as links.
class MoveEntries : public testing::Test {
 protected:
  TempDir dir_;
  std::string at(const std::string& name) const { return (dir_.path() / name).string(); }

  // A folder with a nested file, a link to a file inside, and a dangling link.
  void make_tree(const std::string& root) {
    write_file(at(root + "/sub/deep.txt"), "deep");
    write_file(at(root + "/top.txt"), "top");
    fs::create_symlink("top.txt", at(root + "/link"));
    fs::create_symlink("nowhere", at(root + "/dangling"));
  }
  // An ASSERT that fails in here leaves only this helper; the calling test goes on with its next
  // line.
  void expect_tree(const fs::path& root) {
    EXPECT_EQ(read_file(root / "sub/deep.txt"), "deep");
    EXPECT_EQ(read_file(root / "top.txt"), "top");
    ASSERT_TRUE(fs::is_symlink(root / "link"));
    // The stored target is compared, not what it leads to: a copy that followed the link would
    // leave a regular file, and one that rewrote it would no longer say top.txt.
    EXPECT_EQ(fs::read_symlink(root / "link"), "top.txt");
    ASSERT_TRUE(fs::is_symlink(root / "dangling"));
    EXPECT_EQ(fs::read_symlink(root / "dangling"), "nowhere");
  }
};

TEST_F(MoveEntries, RefusesEmptyListsAndNonFolders) {
  write_file(at("file"), "x");
  EXPECT_EQ(commands::move_entries({}, at("."), platform::host_file_system()).error().to_string(), "No files selected");
  for (const auto& dest : {at("file"), at("missing")}) {
    EXPECT_EQ(commands::move_entries({at("file")}, dest, platform::host_file_system()).error().to_string(),
              "Destination is not a directory: " + dest);
  }
  EXPECT_EQ(read_file(at("file")), "x");
}

TEST_F(MoveEntries, TakenNamesGetNumbers) {
  write_file(at("in/report.pdf"), "new");
  write_file(at("in/notes"), "notes");
  write_file(at("dest/report.pdf"), "first");
  // The number goes after the whole name, extension included. With report.pdf and report.pdf (1)
  // taken, the next free one is (2); for notes, where only the plain name is taken, it is (1).
  write_file(at("dest/report.pdf (1)"), "second");
  write_file(at("dest/notes"), "old notes");

  auto moved = commands::move_entries({at("in/report.pdf"), at("in/notes")}, at("dest"), platform::host_file_system());
  ASSERT_TRUE(moved) << moved.error().to_string();
  EXPECT_EQ(moved.value(), (Paths{at("dest/report.pdf (2)"), at("dest/notes (1)")}));
  EXPECT_EQ(read_file(at("dest/report.pdf")), "first");
  EXPECT_EQ(read_file(at("dest/report.pdf (1)")), "second");
  EXPECT_EQ(read_file(at("dest/report.pdf (2)")), "new");
  EXPECT_EQ(read_file(at("dest/notes")), "old notes");
  EXPECT_EQ(read_file(at("dest/notes (1)")), "notes");
  EXPECT_TRUE(fs::is_empty(at("in")));
}

TEST_F(MoveEntries, IntoItsOwnFolderTakesTheNextName) {
  write_file(at("d/a.txt"), "alpha");
  auto moved = commands::move_entries({at("d/a.txt")}, at("d"), platform::host_file_system());
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved.value(), Paths{at("d/a.txt (1)")});
  EXPECT_FALSE(fs::exists(at("d/a.txt")));
  EXPECT_EQ(read_file(at("d/a.txt (1)")), "alpha");
}

TEST_F(MoveEntries, NameThatAppearsBeforeTheRenameIsKept) {
  write_file(at("in/a.txt"), "mine");
  fs::create_directories(at("dest"));
  FaultFs files;
  bool raced = false;
  // The hook runs before the real rename and takes the target name just in time, then returns no
  // error so that the rename goes ahead and meets the new file. The move must then try a.txt (1).
  // Without raced, the hook would occupy each further name as well.
  files.fail_when(Call::Rename, [&](const fs::path&, const fs::path& to) {
    if (!raced) {
      raced = true;
      write_file(to, "someone else's");
    }
    return std::error_code{};
  });
  auto moved = commands::move_entries({at("in/a.txt")}, at("dest"), files);
  ASSERT_TRUE(moved) << moved.error().to_string();
  EXPECT_EQ(moved.value(), Paths{at("dest/a.txt (1)")});
  EXPECT_EQ(read_file(at("dest/a.txt")), "someone else's");
  EXPECT_EQ(read_file(at("dest/a.txt (1)")), "mine");
}

// Items are handled in list order and nothing is rolled back: first.txt has moved by the time a is
// refused, and last.txt is not reached. The destination is tried both below the folder and as the
// folder itself.
TEST_F(MoveEntries, FolderIntoItselfStopsAtThatItem) {
  write_file(at("first.txt"), "1");
  fs::create_directories(at("a/b"));
  write_file(at("last.txt"), "3");

  for (const char* dest : {"a/b", "a"}) {
    SCOPED_TRACE(dest);
    auto moved = commands::move_entries({at("first.txt"), at("a"), at("last.txt")}, at(dest),
                                        platform::host_file_system());
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().to_string(), "Cannot move a folder into itself: " + at("a"));
    EXPECT_TRUE(fs::exists(at(std::string(dest) + "/first.txt")));
    EXPECT_TRUE(fs::is_directory(at("a/b")));
    EXPECT_EQ(read_file(at("last.txt")), "3");
    fs::remove(at(std::string(dest) + "/first.txt"));
    write_file(at("first.txt"), "1");
  }
}

TEST_F(MoveEntries, MissingSourceFailsAfterEarlierItemsMoved) {
  write_file(at("one"), "1");
  fs::create_directories(at("dest"));
  auto moved = commands::move_entries({at("one"), at("none"), at("one")}, at("dest"), platform::host_file_system());
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().to_string(), "IO error: No such file or directory");
  EXPECT_EQ(read_file(at("dest/one")), "1");
  // A path ending in .. yields no name to use in the destination, and that answer wins over the
  // fact that none does not exist.
  EXPECT_EQ(commands::move_entries({at("none/..")}, at("dest"), platform::host_file_system()).error().to_string(),
            "invalid path");
}

TEST_F(MoveEntries, FailedRenameFallsBackToCopyThenRemove) {
  make_tree("tree");
  write_file(at("file.txt"), "file");
  write_file(at("dest/tree"), "taken");
  FaultFs files;
  // Rename answers EXDEV for each name it is given, so it cannot report that dest/tree is taken;
  // the copy path has to find that out itself and still arrive at tree (1).
  files.fail_every(Call::Rename, EXDEV);

  auto moved = commands::move_entries({at("file.txt"), at("tree")}, at("dest"), files);
  ASSERT_TRUE(moved) << moved.error().to_string();
  EXPECT_EQ(moved.value(), (Paths{at("dest/file.txt"), at("dest/tree (1)")}));
  EXPECT_EQ(read_file(at("dest/file.txt")), "file");
  expect_tree(at("dest/tree (1)"));
  EXPECT_EQ(read_file(at("dest/tree")), "taken");
  EXPECT_FALSE(fs::exists(at("file.txt")));
  EXPECT_FALSE(fs::exists(at("tree")));
}

TEST_F(MoveEntries, SourceStaysUntilTheCopyIsComplete) {
  make_tree("tree");
  fs::create_directories(at("dest"));
  FaultFs files;
  files.fail_every(Call::Rename, EXDEV);
  // Fails by source name, so files that come before deep.txt are copied normally. The source may
  // be removed only after the whole tree has arrived, hence all of it is still expected below.
  files.fail_when(Call::CopyFile, [](const fs::path& from, const fs::path&) {
    return from.filename() == "deep.txt" ? std::make_error_code(std::errc::no_space_on_device) : std::error_code{};
  });
  auto moved = commands::move_entries({at("tree")}, at("dest"), files);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().to_string(), "IO error: No space left on device");
  expect_tree(at("tree"));
}

TEST_F(MoveEntries, FailedRemovalKeepsBothAndSaysSo) {
  write_file(at("a.txt"), "alpha");
  fs::create_directories(at("dest"));
  FaultFs files;
  files.fail_every(Call::Rename, EXDEV);
  // The copy has succeeded by then, so both files hold alpha; the error is what tells the caller
  // that the source is still there.
  files.fail_every(Call::RemoveTree, EACCES);
  auto moved = commands::move_entries({at("a.txt")}, at("dest"), files);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().to_string(), "IO error: Permission denied");
  EXPECT_EQ(read_file(at("a.txt")), "alpha");
  EXPECT_EQ(read_file(at("dest/a.txt")), "alpha");
}

// Renames fail across devices; after each file copy `after` runs (the user saving while the
// move copies).
class SavingFs : public FaultFs {
 public:
  // after must hold a callable: copy_file_new invokes it unchecked, and an empty std::function
  // would throw.
  explicit SavingFs(std::function<void(const fs::path&)> after) : after_(std::move(after)) {
    fail_every(Call::Rename, EXDEV);
  }
  // The real copy comes first, so what after_ writes to the source misses the copy yet lands
  // before the move gets to removing the source. The copy's own result is returned, whatever
  // after_ did.
  std::error_code copy_file_new(const Path& from, const Path& to) override {
    const auto ec = FaultFs::copy_file_new(from, to);
    after_(from);
    return ec;
  }

 private:
  std::function<void(const fs::path&)> after_;
};

std::string kept_text(const std::string& target, const std::string& source) {
  return "Moved to " + target + ", but items that changed meanwhile stay at " + source;
}

// The copy holds the 5 bytes of alpha while the source has grown to 13. Deleting the source now
// would lose the edit, so the move reports an error naming both places.
TEST_F(MoveEntries, AFileEditedWhileItIsCopiedStaysWithTheEdit) {
  write_file(at("a.txt"), "alpha");
  fs::create_directories(at("dest"));
  SavingFs files([](const fs::path& from) { write_file(from, "alpha, edited"); });
  auto moved = commands::move_entries({at("a.txt")}, at("dest"), files);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().to_string(), kept_text(at("dest/a.txt"), at("a.txt")));
  EXPECT_EQ(read_file(at("a.txt")), "alpha, edited");
  EXPECT_EQ(read_file(at("dest/a.txt")), "alpha");
}

TEST_F(MoveEntries, WhatChangesInAFolderWhileItIsCopiedIsNeverLost) {
  make_tree("tree");
  fs::create_directories(at("dest"));
  SavingFs files([this](const fs::path& from) {
    if (from.filename() != "deep.txt") return;
    write_file(from, "deep, edited");         // saved over after it was copied
    write_file(at("tree/saved.txt"), "new");  // saved into a folder being moved
    write_file(at("tree/sub/more.txt"), "more");
  });
  auto moved = commands::move_entries({at("tree")}, at("dest"), files);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().to_string(), kept_text(at("dest/tree"), at("tree")));
  EXPECT_EQ(read_file(at("tree/sub/deep.txt")), "deep, edited");
  EXPECT_EQ(read_file(at("dest/tree/sub/deep.txt")), "deep");
  // The new files are either copied or still in place, never gone.
  for (const char* name : {"saved.txt", "sub/more.txt"}) {
    // Whether a new file is copied too depends on whether its folder had been listed yet, so both
    // outcomes pass. A missing file has to read as empty text: new means it is in one place,
    // newnew in both, and an empty sum would mean it was lost.
    const std::string there = read_file(at(std::string("tree/") + name)) +
                              read_file(at(std::string("dest/tree/") + name));
    EXPECT_TRUE(there == "new" || there == "more" || there == "newnew" || there == "moremore") << name;
  }
  // What was copied unchanged is gone from the source.
  EXPECT_FALSE(fs::exists(at("tree/top.txt")));
  // exists would follow the link to top.txt, which is gone, and answer false even if the link were
  // still there; is_symlink looks at the link itself.
  EXPECT_FALSE(fs::is_symlink(at("tree/link")));
  EXPECT_EQ(read_file(at("dest/tree/top.txt")), "top");
}

// Here the kernel itself refuses the rename between devices, so the fallback runs without a fault
// double.
TEST_F(MoveEntries, AcrossRealFileSystems) {
  const auto far = testsupport::temp_dir_on_other_device(dir_.path());
  if (!far) GTEST_SKIP() << "no second file system at /dev/shm";
  make_tree("tree");
  write_file(at("file.txt"), "file");
  write_file(far->path() / "file.txt", "already there");

  auto moved = commands::move_entries({at("file.txt"), at("tree")}, far->path().string(), platform::host_file_system());
  ASSERT_TRUE(moved) << moved.error().to_string();
  EXPECT_EQ(moved.value(), (Paths{(far->path() / "file.txt (1)").string(), (far->path() / "tree").string()}));
  EXPECT_EQ(read_file(far->path() / "file.txt"), "already there");
  EXPECT_EQ(read_file(far->path() / "file.txt (1)"), "file");
  expect_tree(far->path() / "tree");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

}  // namespace
