// Crash-during-trash: a step of a move or a restore fails and nothing is lost.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "commands/trash/empty_trash.h"
#include "commands/trash/list_trash.h"
#include "commands/trash/move_to_trash.h"
#include "commands/trash/restore_from_trash.h"
#include "commands/trash/trash_journal.h"
#include "platform/mount_point.h"
#include "platform/system_trash.h"
#include "support/fault_fs.h"
#include "support/other_device.h"
#include "trash_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace native = commands::trash_native;
using testsupport::Call;
using testsupport::FaultFs;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::write_file;

// Runs moves, restores and emptyings through a FaultFs, which makes chosen file system calls fail
// or runs code at a chosen call, then reads the disk to see what is left. The checks hold three
// places against each other: the item in the trash's files folder, its .trashinfo in the info
// folder, and its record in the journal. An item that must already be in the trash is first moved
// there through the host's file system, so that the fault meets only the operation under test. The
// volume test needs a real second file system and is skipped without one.
class TrashFaults : public trashtest::TrashFixture {};

TEST_F(TrashFaults, AFailedStepOfTheMoveLeavesTheItemAndRecordsNothing) {
  const struct {
    const char* what;
    Call call;
    int errnum;
    // A beginning is enough, because the answer is compared with starts_with: the info file's row
    // ends at "cannot write " and leaves open whatever follows.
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
    // Each case starts without a trash folder. One left by an earlier case could leave MakeDir
    // with nothing to do, and its fault would never be met.
    fs::remove_all(trash());
    FaultFs files;
    files.fail_every(c.call, c.errnum);
    const std::string text = outcome(commands::move_to_trash(at("doc.txt"), files));
    EXPECT_TRUE(text.starts_with("Failed to move to system trash: " + c.text)) << text;
    EXPECT_EQ(read_file(at("doc.txt")), "precious");
    // Both outcomes are right: a move that fails early may not have made the info folder, while
    // one that fails at the rename may have, but must leave no .trashinfo in it.
    EXPECT_TRUE(!fs::exists(trash_info()) || fs::is_empty(trash_info()));
    // The journal lies outside the trash folder, so the remove_all above does not clear it: a
    // record written by one case would also show in the cases after it.
    EXPECT_FALSE(fs::exists(journal()));
  }
}

// The move is answered as done (it is), its record's failure goes to the log.
TEST_F(TrashFaults, AJournalWriteThatFailsAtAnyStepKeepsTheOldJournalAndTheMove) {
  write_file(at("first.txt"), "1");
  ASSERT_EQ(outcome(commands::move_to_trash(at("first.txt"), platform::host_file_system())), "ok");
  // The record of first.txt, written without a fault, is the text that each failed write below
  // must leave byte for byte.
  const std::string before = read_file(journal());
  for (const auto& c : testsupport::kReplaceFaults) {
    SCOPED_TRACE(c.what);
    // The case before has moved doc.txt away, so it is written anew each time.
    write_file(at("doc.txt"), "x");
    FaultFs files;
    files.fail_every(c.call, c.errnum);
    EXPECT_EQ(outcome(commands::move_to_trash(at("doc.txt"), files)), "ok");
    // Comparing the whole vector fixes the count as well: one line for the one lost record and
    // nothing else.
    EXPECT_EQ(files.logged(),
              std::vector<std::string>{"trash record of " + at("doc.txt") + " not written: IO error: cannot write " +
                                       journal().string() + ": " + c.text});
    EXPECT_EQ(read_file(journal()), before);
    EXPECT_FALSE(fs::exists(at("doc.txt"))) << "the move itself stays done";
    files.mountinfo = "";  // the home trash alone
    // The fault is still in force, so the emptying meets it on the same journal write. Here the
    // failure is the command's answer, whereas the move above answers "ok" and only logs it.
    EXPECT_EQ(outcome(native::empty_trash(files)), "IO error: cannot write " + journal().string() + ": " + c.text);
    EXPECT_EQ(read_file(journal()), before);
  }
}

TEST_F(TrashFaults, AnInfoNameLeftByACrashIsSkipped) {
  // An info file without its item: the name doc.txt is free in the files folder but taken in the
  // info folder.
  write_file(trash_info() / "doc.txt.trashinfo", "[Trash Info]\nPath=/elsewhere/doc.txt\n");
  write_file(at("doc.txt"), "x");
  ASSERT_EQ(outcome(commands::move_to_trash(at("doc.txt"), platform::host_file_system())), "ok");
  // The item gets the next name, although files/doc.txt is free, since its own info file would
  // need a name already in use.
  EXPECT_EQ(read_file(trash_files() / "doc 2.txt"), "x");
}

TEST_F(TrashFaults, AFolderCopyThatFailsLeavesTheTrashedFolderWhole) {
  write_file(at("dir/a"), "a");
  write_file(at("dir/b"), "b");
  ASSERT_EQ(outcome(commands::move_to_trash(at("dir"), platform::host_file_system())), "ok");
  FaultFs files;
  // EXDEV is what a rename between two file systems gives; it makes the restore go over to
  // copying.
  files.fail(Call::Rename, 1, EXDEV);
  // The folder holds two files, so the copy stops with one done and one missing.
  files.fail(Call::CopyFile, 2, ENOSPC);
  const auto trash_path = (trash_files() / "dir").string();
  // The answer carries the error of the copy, not the EXDEV that led to it.
  EXPECT_EQ(outcome(native::restore_from_trash(trash_path, at("dir"), files)), "IO error: No space left on device");
  // The order in which a folder is read is not fixed, so either file may be the one that was
  // copied before the fault. Both must still be in the trash.
  EXPECT_EQ(read_file(trash_files() / "dir/a"), "a");
  EXPECT_EQ(read_file(trash_files() / "dir/b"), "b");
  EXPECT_TRUE(fs::exists(trash_info() / "dir.trashinfo"));
  // With the info file and the record kept, the same restore can be tried again, as is done next.
  EXPECT_EQ(native::read_journal(platform::host_file_system()).size(), 1u);

  // Across file systems without a fault: copied, then removed from the trash.
  fs::remove_all(at("dir"));
  // A new FaultFs counts its calls from the start, so the first rename fails again, this time with
  // no copy fault behind it.
  FaultFs cross;
  cross.fail(Call::Rename, 1, EXDEV);
  ASSERT_EQ(outcome(native::restore_from_trash(trash_path, at("dir"), cross)), "ok");
  EXPECT_EQ(read_file(at("dir/b")), "b");
  EXPECT_FALSE(fs::exists(trash_path));
  // Restoring the last item leaves an empty array in the journal, not a missing file.
  EXPECT_EQ(read_file(journal()), "[]");
}

TEST_F(TrashFaults, AFileWhoseRenameFailsIsCopiedBack) {
  write_file(at("f.txt"), "data");
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a copy
  // that lost the mode would show.
  fs::permissions(at("f.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(outcome(commands::move_to_trash(at("f.txt"), platform::host_file_system())), "ok");
  FaultFs files;
  files.fail(Call::Rename, 1, EXDEV);
  ASSERT_EQ(outcome(native::restore_from_trash((trash_files() / "f.txt").string(), at("f.txt"), files)), "ok");
  EXPECT_EQ(read_file(at("f.txt")), "data");
  // perms::all is 0777: only the read, write and execute bits are compared.
  EXPECT_EQ(fs::status(at("f.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(fs::exists(trash_files() / "f.txt"));
}

// A move that lands while the trash is being emptied: held after the items are removed and
// before the journal is updated, the new item stays in the trash with its record.
TEST_F(TrashFaults, AMoveDuringEmptyingKeepsItsRecord) {
  write_file(at("old.txt"), "old");
  write_file(at("new.txt"), "new");
  ASSERT_EQ(outcome(commands::move_to_trash(at("old.txt"), platform::host_file_system())), "ok");
  FaultFs files;
  files.mountinfo = "";  // the home trash alone
  // Lets the hook move new.txt once only, and tells afterwards whether the hook ran at all;
  // without that the checks at the end would say nothing about an overlap.
  bool moved = false;
  // Used as a hook and not as a fault: the empty error code lets each ReadDir go on as usual.
  files.fail_when(Call::ReadDir, [&](const fs::path& path, const fs::path&) {
    if (path == trash_info() && !moved) {
      moved = true;
      EXPECT_FALSE(fs::exists(trash_files() / "old.txt"));
      // Goes through the host's file system, so it does not come back into this hook. It runs on
      // the emptying's own thread and could hang if the emptying held a lock here that a move
      // waits for.
      EXPECT_EQ(outcome(commands::move_to_trash(at("new.txt"), platform::host_file_system())), "ok");
    }
    return std::error_code{};
  });
  ASSERT_EQ(outcome(native::empty_trash(files)), "ok");
  ASSERT_TRUE(moved);

  EXPECT_EQ(read_file(trash_files() / "new.txt"), "new");
  const auto journal = native::read_journal(platform::host_file_system());
  // One record means that old.txt's is gone and new.txt's is kept: the emptying wrote back neither
  // the journal as it was at the start nor an empty one.
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].original_path, at("new.txt"));
  const auto items = listed();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].original_path, at("new.txt"));
}

// The seam with `after_move` run once, when an item has landed in the trash and before the
// command records it.
class MoveHeldBeforeItsRecord : public FaultFs {
 public:
  std::function<void()> after_move;

  error::Result<Path, std::string> move_to_trash(const Path& path) override {
    auto moved = FaultFs::move_to_trash(path);
    // The exchange clears after_move before calling it, so a move made inside the callback, or a
    // later one, does not run it again.
    if (after_move) std::exchange(after_move, nullptr)();
    return moved;
  }
};

// An emptying that runs between a move and its record removes the item; no record of it stays.
TEST_F(TrashFaults, AnEmptyingBetweenAMoveAndItsRecordLeavesNoRecordBehind) {
  // Puts a record in the journal beforehand, so the "[]" at the end shows that this one was
  // cleared too.
  write_file(at("old.txt"), "old");
  write_file(at("doc.txt"), "doc");
  ASSERT_EQ(outcome(commands::move_to_trash(at("old.txt"), platform::host_file_system())), "ok");
  MoveHeldBeforeItsRecord files;
  // Stays false if the callback never runs or stops at its own ASSERT, which leaves only the
  // lambda; the check after the move catches both.
  bool emptied = false;
  files.after_move = [&] {
    ASSERT_TRUE(fs::exists(trash_files() / "doc.txt"));
    emptied = static_cast<bool>(native::empty_trash(home_trash_only_));
  };
  // The move still answers "ok", though its item is gone by the time the command comes to record
  // it.
  ASSERT_EQ(outcome(commands::move_to_trash(at("doc.txt"), files)), "ok");
  ASSERT_TRUE(emptied);

  EXPECT_TRUE(fs::is_empty(trash_files()));
  EXPECT_EQ(read_file(journal()), "[]");
}

class TrashVolume : public trashtest::TrashFixture {};

// An item on another file system goes to that volume's own trash, never copied to the home.
TEST_F(TrashVolume, AnItemOnAnotherFileSystemStaysOnIt) {
  auto other = testsupport::temp_dir_on_other_device(home_.path());
  if (!other) GTEST_SKIP() << "no second file system";
  const auto topdir = platform::mount_point_of(other->path().string(), platform::host_file_system());
  ASSERT_TRUE(topdir);
  // The user's trash at the top of the volume: user id 1000 and mount point /mnt/b give
  // /mnt/b/.Trash-1000.
  const fs::path root = fs::path(*topdir) / (".Trash-" + std::to_string(::getuid()));
  // This trash folder may hold other items of the user, so the name carries that of the temporary
  // folder. The checks below count on the item keeping it, with no number added.
  const std::string name = other->path().filename().string() + "-far.txt";
  const std::string unique = (other->path() / name).string();
  write_file(unique, "far");

  FaultFs files;
  ASSERT_EQ(outcome(commands::move_to_trash(unique, files)), "ok");
  EXPECT_EQ(files.count(Call::CopyFile), 0u);
  EXPECT_EQ(read_file(root / "files" / name), "far");
  const std::string info = read_file(root / "info" / (name + ".trashinfo"));
  // Path is relative to the top of the volume: for /mnt/b/t/x.txt on /mnt/b it is t/x.txt,
  // encoded. The newlines on both sides make the match cover the whole line.
  EXPECT_NE(
      info.find("\nPath=" + platform::encode_trash_path(fs::path(unique).lexically_relative(*topdir).string()) + "\n"),
      std::string::npos)
      << info;
  EXPECT_FALSE(fs::exists(trash_files() / name));

  // Needs the host's real mount table, since home_trash_only_ lists no volume. The listing may
  // hold other items too, hence the search by trash_path.
  auto items = commands::trash_native::list_trash(platform::host_file_system());
  ASSERT_TRUE(items);
  const std::string trash_path = (root / "files" / name).string();
  const auto found = std::find_if(items->begin(), items->end(),
                                  [&](const auto& entry) { return entry.trash_path == trash_path; });
  ASSERT_NE(found, items->end());
  EXPECT_EQ(found->original_path, unique);
  // Also takes the test's item back out of the volume's trash, which lies outside the temporary
  // folders.
  ASSERT_EQ(outcome(native::restore_from_trash(found->trash_path, found->original_path, platform::host_file_system())),
            "ok");
  EXPECT_EQ(read_file(unique), "far");
  EXPECT_FALSE(fs::exists(root / "info" / (name + ".trashinfo")));
  // The volume's trash folder stays, as a desktop's would: another run may be using it now.
}

}  // namespace
