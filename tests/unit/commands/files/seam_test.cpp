// The file commands reach the system only through the seam of their service bundle: a fault
// double in the bundle fails the one call it is told to, and the command answers that failure.
#include <cerrno>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/dispatch.h"
#include "support/fault_fs.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using testsupport::Call;
using testsupport::FaultFs;
using testsupport::TempDir;
using testsupport::write_file;

// Folds success and failure into one string, so the table can hold expected answers of both kinds.
std::string outcome_of(const app::Answer& a) { return a.ok() ? a.value().text : a.error(); }

// Runs one command per row, in a fresh folder and with the row's fault set, then compares the
// answer's text and checks that the faulty call was really made.
TEST(Seam, EachFileCommandAnswersTheFailureOfItsOwnCall) {
  struct Case {
    const char* what;
    Call call;
    unsigned nth;  // 0: every call of the kind
    int errnum;
    std::string cmd;
    // A function, because the paths depend on the temp folder, which is made only when the row
    // runs.
    std::function<Json(const TempDir&)> args;
    std::string answer;
  };
  auto at = [](const TempDir& d, const char* name) { return (d.path() / name).string(); };
  const Case cases[] = {
      {"folder reading", Call::ReadDir, 0, EACCES, "list_directory",
       [&](const TempDir& d) {
         return Json{{"path", at(d, "tree")}};
       },
       "IO error: Permission denied"},
      {"status", Call::Status, 0, EIO, "get_file_info",
       [&](const TempDir& d) {
         return Json{{"path", at(d, "tree/a.txt")}};
       },
       "IO error: Input/output error"},
      {"make folder", Call::MakeDir, 1, ENOSPC, "create_dir",
       [&](const TempDir& d) {
         return Json{{"path", at(d, "new")}};
       },
       "IO error: No space left on device"},
      {"no-replace rename", Call::Rename, 1, EXDEV, "move_item",
       [&](const TempDir& d) {
         // move_item hands EXDEV straight to the caller; move_entries, further down, copies
         // instead.
         return Json{{"src", at(d, "tree/a.txt")}, {"destDir", at(d, "dest")}};
       },
       "IO error: Invalid cross-device link"},
      {"remove tree", Call::RemoveTree, 1, EBUSY, "delete_item",
       [&](const TempDir& d) {
         return Json{{"path", at(d, "tree")}};
       },
       "IO error: Device or resource busy"},
      {"folder reading inside a copy", Call::ReadDir, 1, EIO, "copy_item",
       [&](const TempDir& d) {
         return Json{{"src", at(d, "tree")}, {"destDir", at(d, "dest")}};
       },
       "IO error: Input/output error"},
      {"copy of the second file", Call::CopyFile, 2, ENOSPC, "move_entries",
       [&](const TempDir& d) {
         // The first copy succeeds and the second hits the full disk, so the answer has to come
         // from the second item.
         return Json{{"paths", {at(d, "tree/a.txt"), at(d, "tree/b.txt")}}, {"destDir", at(d, "dest")}};
       },
       "IO error: No space left on device"},
      {"canonical path", Call::Canonical, 1, ELOOP, "move_entries",
       [&](const TempDir& d) {
         return Json{{"paths", {at(d, "tree/a.txt")}}, {"destDir", at(d, "dest")}};
       },
       "IO error: Too many levels of symbolic links"},
      {"statvfs", Call::Space, 0, EIO, "disk_info",
       [&](const TempDir& d) {
         // The expected text is a zeroed result, not an error message, when the space query fails.
         // The list_volumes row below is alike, with an empty list when df cannot be started.
         return Json{{"path", d.path().string()}};
       },
       R"({"total":0,"used":0,"available":0})"},
      {"child process", Call::RunChild, 0, ENOENT, "list_volumes", [](const TempDir&) { return Json::object(); }, "[]"},
      {"desktop", Call::OpenWithDesktop, 0, EACCES, "open_in_system",
       [&](const TempDir& d) {
         return Json{{"path", at(d, "tree/a.txt")}};
       },
       "Failed to open in system: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.path() / "tree/a.txt", "a");
    write_file(dir.path() / "tree/b.txt", "b");
    fs::create_directories(dir.path() / "dest");
    // Shared with the services, so the test can still read the call counts after the command has
    // run.
    auto files = std::make_shared<FaultFs>();
    // Moves of the fallback test must copy: every rename crosses devices there.
    if (c.call == Call::CopyFile) files->fail_every(Call::Rename, EXDEV);
    // nth 0 makes the fault permanent; otherwise only that one call fails and the calls before and
    // after it go to the host.
    c.nth == 0 ? files->fail_every(c.call, c.errnum) : files->fail(c.call, c.nth, c.errnum);
    testsupport::TestServices t(files);

    EXPECT_EQ(outcome_of(testsupport::call(t.services, c.cmd, c.args(dir))), c.answer);
    // Proves that the command reached the fault and the text did not come from elsewhere: with nth
    // 2 at least two calls are needed, with nth 0 at least one.
    EXPECT_GE(files->count(c.call), std::max(1u, c.nth));
  }
}

TEST(Seam, TheNthCallFailsAndTheOthersReachTheHost) {
  TempDir dir;
  write_file(dir.path() / "in/one", "1");
  write_file(dir.path() / "in/two", "2");
  write_file(dir.path() / "in/three", "3");
  fs::create_directories(dir.path() / "dest");
  auto files = std::make_shared<FaultFs>();
  files->fail(Call::Rename, 2, EXDEV);  // only the second item falls back to copy and remove
  testsupport::TestServices t(files);
  const auto in = [&](const char* name) { return (dir.path() / "in" / name).string(); };

  const auto moved = testsupport::call(
      t.services, "move_entries",
      Json{{"paths", {in("one"), in("two"), in("three")}}, {"destDir", (dir.path() / "dest").string()}});
  ASSERT_TRUE(moved.ok()) << moved.error();
  // One rename try per item makes 3. Only the item named two got EXDEV, so one file copy and one
  // removal follow; the others are moved by rename alone.
  EXPECT_EQ(files->count(Call::Rename), 3u);
  EXPECT_EQ(files->count(Call::CopyFile), 1u);
  EXPECT_EQ(files->count(Call::RemoveTree), 1u);
  for (const char* name : {"one", "two", "three"}) {
    EXPECT_FALSE(fs::exists(in(name))) << name;
    EXPECT_TRUE(fs::exists(dir.path() / "dest" / name)) << name;
  }
}

TEST(Seam, ToolsRunThroughTheSeam) {
  auto files = std::make_shared<FaultFs>();
  files->children = [](const std::vector<std::string>&) {
    platform::ChildOutcome df;
    df.exit_code = 0;
    // Unlike a data row, the first line carries column titles and must be skipped, or the list
    // would hold more than the one volume.
    df.out = "Filesystem 1024-blocks Used Available Capacity Mounted on\n/dev/sdb1 100 1 99 1% /media/ann/Stick\n";
    return error::Result<platform::ChildOutcome, std::error_code>(df);
  };
  // Lists the same mount point as the df row, so the volume passes the filter on the mount table.
  files->mountinfo = "90 1 8:17 / /media/ann/Stick rw - vfat /dev/sdb1 rw\n";
  testsupport::TestServices t(files);
  const auto listed = testsupport::call(t.services, "list_volumes", Json::object());
  ASSERT_TRUE(listed.ok()) << listed.error();
  const Json volumes = testsupport::answer_tree(listed);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0]["mount_point"], "/media/ann/Stick");
  EXPECT_EQ(files->children_run(), (std::vector<std::vector<std::string>>{{"df", "-k", "-P"}}));
}

}  // namespace
