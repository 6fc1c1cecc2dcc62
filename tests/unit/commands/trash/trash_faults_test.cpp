// Crash-during-trash: a step of a move or a restore fails and nothing is lost.
#include <cerrno>

#include <gtest/gtest.h>

#include "commands/trash/move_to_trash.h"
#include "commands/trash/restore_from_trash.h"
#include "commands/trash/trash_journal.h"
#include "support/fault_fs.h"
#include "trash_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace native = commands::trash_native;
using testsupport::Call;
using testsupport::FaultFs;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::write_file;

class TrashFaults : public trashtest::TrashFixture {};

TEST_F(TrashFaults, AFailedStepOfTheMoveLeavesTheItemAndRecordsNothing) {
  const struct {
    const char* what;
    Call call;
    int errnum;
    std::string text;
  } cases[] = {
      {"the rename into the trash", Call::Rename, EACCES, "Permission denied"},
      {"the info file", Call::WriteNewFile, ENOSPC, "cannot write "},
      {"the trash folder", Call::MakeDir, EROFS, "Read-only file system"},
      {"the whole facility", Call::MoveToTrash, EIO, "Input/output error"},
  };
  write_file(at("doc.txt"), "precious");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(trash());
    FaultFs files;
    files.fail_every(c.call, c.errnum);
    const std::string text = outcome(commands::move_one_to_trash(at("doc.txt"), files));
    EXPECT_TRUE(text.starts_with("Failed to move to system trash: " + c.text)) << text;
    EXPECT_EQ(read_file(at("doc.txt")), "precious");
    EXPECT_TRUE(!fs::exists(trash_info()) || fs::is_empty(trash_info()));
    EXPECT_FALSE(fs::exists(journal()));
  }
}

TEST_F(TrashFaults, AnInfoNameLeftByACrashIsSkipped) {
  write_file(trash_info() / "doc.txt.trashinfo", "[Trash Info]\nPath=/elsewhere/doc.txt\n");
  write_file(at("doc.txt"), "x");
  ASSERT_EQ(outcome(commands::move_one_to_trash(at("doc.txt"))), "ok");
  EXPECT_EQ(read_file(trash_files() / "doc 2.txt"), "x");
}

TEST_F(TrashFaults, AFolderCopyThatFailsLeavesTheTrashedFolderWhole) {
  write_file(at("dir/a"), "a");
  write_file(at("dir/b"), "b");
  ASSERT_EQ(outcome(commands::move_one_to_trash(at("dir"))), "ok");
  FaultFs files;
  files.fail(Call::Rename, 1, EXDEV);
  files.fail(Call::CopyFile, 2, ENOSPC);
  const auto trash_path = (trash_files() / "dir").string();
  EXPECT_EQ(outcome(native::restore_from_trash(trash_path, at("dir"), files)), "IO error: No space left on device");
  EXPECT_EQ(read_file(trash_files() / "dir/a"), "a");
  EXPECT_EQ(read_file(trash_files() / "dir/b"), "b");
  EXPECT_TRUE(fs::exists(trash_info() / "dir.trashinfo"));
  EXPECT_EQ(native::read_journal().size(), 1u);

  // Across file systems without a fault: copied, then removed from the trash.
  fs::remove_all(at("dir"));
  FaultFs cross;
  cross.fail(Call::Rename, 1, EXDEV);
  ASSERT_EQ(outcome(native::restore_from_trash(trash_path, at("dir"), cross)), "ok");
  EXPECT_EQ(read_file(at("dir/b")), "b");
  EXPECT_FALSE(fs::exists(trash_path));
  EXPECT_EQ(read_file(journal()), "[]");
}

TEST_F(TrashFaults, AFileWhoseRenameFailsIsCopiedBack) {
  write_file(at("f.txt"), "data");
  fs::permissions(at("f.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(outcome(commands::move_one_to_trash(at("f.txt"))), "ok");
  FaultFs files;
  files.fail(Call::Rename, 1, EXDEV);
  ASSERT_EQ(outcome(native::restore_from_trash((trash_files() / "f.txt").string(), at("f.txt"), files)), "ok");
  EXPECT_EQ(read_file(at("f.txt")), "data");
  EXPECT_EQ(fs::status(at("f.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(fs::exists(trash_files() / "f.txt"));
}

}  // namespace
