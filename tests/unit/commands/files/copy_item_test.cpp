/*
 * Copies files and folders inside temporary folders and checks the answered path, what is on disk
 * afterwards and the error text. Most cases use the host file system; the last uses one that
 * injects a fault, so that the failure comes at a chosen moment. A taken name leads to a numbered
 * one, and a copy that fails midway is undone, which the later tests check from both sides:
 * nothing of the copy is left, and nothing foreign is removed.
 */
#include "commands/files/copy_item.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "item_folder.h"
#include "support/fault_fs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::write_file;

class CopyItem : public itemtest::ItemFolder {};

TEST_F(CopyItem, OfFiles) {
  write_file(at("a.txt"), "alpha");
  // This is mode 0640, unlike the 0644 a new file usually gets, so equal permissions below mean
  // that the mode was carried over.
  fs::permissions(at("a.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_directories(at("dest"));
  fs::create_symlink(at("a.txt"), at("link.txt"));

  auto copied = commands::copy_item(at("a.txt"), at("dest"), platform::host_file_system());
  ASSERT_TRUE(copied) << copied.error().to_string();
  EXPECT_EQ(copied.value(), at("dest/a.txt"));
  EXPECT_EQ(read_file(at("dest/a.txt")), "alpha");
  EXPECT_EQ(fs::status(at("dest/a.txt")).permissions(), fs::status(at("a.txt")).permissions());

  // Into the source's own folder: the source is never truncated, the copy takes a free name.
  auto beside = commands::copy_item(at("a.txt"), dir_.path().string(), platform::host_file_system());
  ASSERT_TRUE(beside) << beside.error().to_string();
  // The number follows the whole name, extension included: `a.txt (1)`, not `a (1).txt`.
  EXPECT_EQ(beside.value(), at("a.txt (1)"));
  EXPECT_EQ(read_file(at("a.txt")), "alpha");
  EXPECT_EQ(read_file(at("a.txt (1)")), "alpha");

  // A taken name in the destination is left as it was.
  write_file(at("b.txt"), "new");
  write_file(at("dest/b.txt"), "old");
  auto again = commands::copy_item(at("b.txt"), at("dest"), platform::host_file_system());
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value(), at("dest/b.txt (1)"));
  EXPECT_EQ(read_file(at("dest/b.txt")), "old");

  // A link is followed: the copy holds the contents.
  auto through_link = commands::copy_item(at("link.txt"), at("dest"), platform::host_file_system());
  ASSERT_TRUE(through_link);
  EXPECT_FALSE(fs::is_symlink(at("dest/link.txt")));
  EXPECT_EQ(read_file(at("dest/link.txt")), "alpha");
}

TEST_F(CopyItem, OfFolders) {
  write_file(at("src/sub/f.txt"), "f");
  // An empty folder already holds the name src, so merging into it would show up as content there.
  fs::create_directories(at("dest/src"));

  auto copied = commands::copy_item(at("src"), at("dest"), platform::host_file_system());
  ASSERT_TRUE(copied) << copied.error().to_string();
  EXPECT_EQ(copied.value(), at("dest/src (1)"));
  EXPECT_EQ(read_file(at("dest/src (1)/sub/f.txt")), "f");
  EXPECT_TRUE(fs::is_empty(at("dest/src")));

  // The folder itself and one below it are both refused; a copy placed inside its own source could
  // go on to meet its own output.
  for (const char* into : {"src", "src/sub"}) {
    SCOPED_TRACE(into);
    EXPECT_EQ(outcome(commands::copy_item(at("src"), at(into), platform::host_file_system())),
              "Cannot copy a folder into itself: " + at("src"));
  }
  // The refusal has to come before anything is created, so no started copy may be found in the
  // source.
  EXPECT_FALSE(fs::exists(at("src/src")));
  EXPECT_FALSE(fs::exists(at("src/sub/src")));
}

// A set makes the comparison independent of the order in which the folder is read; only direct
// entries are included.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A folder holding what cannot be copied fails the copy, and the copy takes back all it made;
// what was at the destination before stays.
TEST_F(CopyItem, AFolderWhoseCopyFailsLeavesNothingAtTheDestination) {
  struct Case {
    const char* what;
    // Creates the entry that cannot be copied at the given path. Lambdas without captures convert
    // to this plain function pointer.
    void (*plant)(const fs::path& at);
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a link into /proc", [](const fs::path& at) { fs::create_symlink("/proc/self/status", at); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, so leftovers from one cannot affect the next.
    testsupport::TempDir dir;
    const fs::path src = dir.path() / "src";
    write_file(src / "a.txt", "a");
    write_file(src / "sub" / "b.txt", "b");
    write_file(src / "sub" / "deeper" / "c.txt", "c");
    // The entry sits one level down beside b.txt and deeper. The read order is not fixed, so the
    // copy may have made more or less before it fails; the expected end state is the same.
    c.plant(src / "sub" / "odd");
    write_file(dir.path() / "dest" / "keep.txt", "kept");

    const auto copied = commands::copy_item(src, (dir.path() / "dest").string(), platform::host_file_system());
    ASSERT_FALSE(copied);
    EXPECT_TRUE(outcome(copied).starts_with("IO error: ")) << outcome(copied);
    // Neither src nor a numbered variant may remain beside keep.txt.
    EXPECT_EQ(names_in((dir.path() / "dest").string()), std::set<std::string>{"keep.txt"});
    EXPECT_EQ(read_file(dir.path() / "dest" / "keep.txt"), "kept");
    EXPECT_EQ(read_file(src / "sub" / "deeper" / "c.txt"), "c");
  }
}

// Taking back a failed copy removes only what the copy made: a file another program put into
// the new folder stays, and a folder of the copy swapped for a link is not followed.
TEST_F(CopyItem, ATakenBackCopyLeavesWhatOthersPutThereAndFollowsNoPlantedLink) {
  write_file(at("src/sub/f.txt"), "f");
  write_file(at("src/sub/inner/fail.txt"), "x");
  // The names f.txt and inner match those the copy makes under sub, so an undo that went through
  // the planted link would hit them.
  write_file(at("outside/f.txt"), "theirs");
  fs::create_directories(at("outside/inner"));
  fs::create_directories(at("dest"));
  testsupport::FaultFs files;
  files.fail_when(testsupport::Call::CopyFile, [&](const fs::path& from, const fs::path&) {
    // An empty error code stands for no fault, so only fail.txt triggers the steps below.
    if (from != fs::path(at("src/sub/inner/fail.txt"))) return std::error_code{};
    // With the copy half done, a foreign file is added, the copied sub is moved away to parked,
    // and a link to outside takes its place. Only then is the error reported, so the undo starts
    // from this altered state.
    write_file(at("dest/src/theirs.txt"), "theirs");
    fs::rename(at("dest/src/sub"), at("parked"));
    fs::create_directory_symlink(at("outside"), at("dest/src/sub"));
    return std::make_error_code(std::errc::io_error);
  });

  EXPECT_EQ(outcome(commands::copy_item(at("src"), at("dest"), files)), "IO error: Input/output error");
  // dest/src stays because it still holds entries the copy did not make; sub is now the planted
  // link.
  EXPECT_EQ(names_in(at("dest/src")), (std::set<std::string>{"sub", "theirs.txt"}));
  EXPECT_EQ(read_file(at("outside/f.txt")), "theirs");
  EXPECT_TRUE(fs::is_directory(at("outside/inner")));
}

}  // namespace
