// FaultFs: the platform seam with chosen calls failing, for tests that prove what a command
// does when the system refuses (a cross-device rename, a full disk, a removal refused, a tool
// that cannot start). Every call not failed goes to the host's file system.
//
//   FaultFs fs;
//   fs.fail(Call::Rename, /*nth=*/2, EXDEV);        // the second rename fails
//   fs.fail_every(Call::RemoveTree, EACCES);         // every removal fails
//   fs.fail_when(Call::CopyFile, [](const auto& from, const auto&) { ... });  // by path
//   fs.fail_call(3, EIO);                            // the third call of any kind fails
//
// Safe from any thread.
#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/file_ops.h"

namespace testsupport {

// The calls of the seam, by kind.
enum class Call {
  Status,
  Canonical,
  WeaklyCanonical,
  ReadDir,
  ReadFolder,    // `read_folder` and `read_folder_in` alike
  OpenFolderIn,  // a folder opened again, read_folder_in's open without the read
  StatusIn,
  OpenRegular,
  OpenWalkedIn,  // `open_walked_in` and `open_walked` alike
  OpenForWriting,
  MakeDir,  // `make_contained_folders` and `make_private_temp_dir` too
  WriteNewFile,
  CreateTemporary,  // a whole new version of a file begins (`create_replacement`, `create_replacement_in`)
  Read,             // a read of any file the seam handed out (the path is the file's)
  Write,            // a write of any file the seam handed out (a temporary's path is its own)
  Sync,             // a flush to the disk of any file the seam handed out
  Replace,          // a finished file renamed to its name (`commit_replacement`, `replace_file`)
  MoveToTrash,
  Rename,
  CopyFile,
  CopySymlink,
  RemoveEmptyFolder,
  RemoveTree,
  Space,
  RunChild,
  Mounts,
  OpenWithDesktop,
  OpenContained,  // a folder opened to write below it (`open_contained`)
  LockFile,       // the lock across processes on a lock file
};

// The calls that create, write, rename or remove something: with all of them failing, nothing
// on disk can change through the seam.
inline constexpr Call kWriteCalls[] = {
    Call::MakeDir,     Call::WriteNewFile,      Call::OpenForWriting, Call::CreateTemporary, Call::Write,
    Call::Sync,        Call::Replace,           Call::MoveToTrash,    Call::Rename,          Call::CopyFile,
    Call::CopySymlink, Call::RemoveEmptyFolder, Call::RemoveTree};

// One failed step of replacing a file whole (a temporary file beside it, written, flushed,
// renamed over it), with the system's text for its error.
struct ReplaceFault {
  const char* what;
  Call call;
  int errnum;
  const char* text;
};
inline constexpr ReplaceFault kReplaceFaults[] = {
    {"the temporary file", Call::CreateTemporary, ENOSPC, "No space left on device"},
    {"its write", Call::Write, EDQUOT, "Disk quota exceeded"},
    {"its flush to the disk", Call::Sync, EIO, "Input/output error"},
    {"its rename over the old file", Call::Replace, EACCES, "Permission denied"},
};

class FaultFs : public platform::FileSystem {
 public:
  using Path = std::filesystem::path;
  // Decides one call from its paths (the second is empty for one-path calls): an error fails
  // it, nothing lets it through to the host. May act first (create what races the call).
  using Rule = std::function<std::error_code(const Path& first, const Path& second)>;

  // The `nth` call of `kind` (counting from 1) fails with `errnum`.
  void fail(Call kind, unsigned nth, int errnum);
  // Every call of `kind` fails with `errnum`.
  void fail_every(Call kind, int errnum);
  // Calls of `kind` go through `rule` first.
  void fail_when(Call kind, Rule rule);
  // The `nth` call of any kind (counting from 1; the log is no call) fails with `errnum`.
  void fail_call(unsigned nth, int errnum);

  // How many calls of any kind were made, failed ones included.
  unsigned calls() const;
  // The kinds of the calls that were failed, in order.
  std::vector<Call> failed() const;

  // What child processes answer instead of running (argv in); unset: the host runs them.
  std::function<error::Result<platform::ChildOutcome, std::error_code>(const std::vector<std::string>&)> children;
  // What the desktop answers to an open instead of opening; unset: nothing is opened and the
  // open succeeds.
  std::function<std::optional<std::string>(const Path&)> desktop;
  // The mount table as /proc/self/mountinfo would read instead of the host's; unset: the host's.
  std::optional<std::string> mountinfo;
  // Called with a folder's path once `read_folder` or `read_folder_in` has read it whole, before
  // the caller goes on: where a test changes what the read has just listed.
  std::function<void(const Path&)> after_folder_read;

  // How many calls of `kind` were made, failed ones included.
  unsigned count(Call kind) const;
  // The argument vectors of the child processes asked for, in order, and their time limits.
  std::vector<std::vector<std::string>> children_run() const;
  std::vector<std::chrono::milliseconds> child_limits() const;
  // The lines written to the log (kept here, not written to standard error).
  std::vector<std::string> logged() const;

  error::Result<struct stat, std::error_code> status(const Path& path, bool follow_links) override;
  error::Result<Path, std::error_code> canonical(const Path& path) override;
  error::Result<Path, std::error_code> weakly_canonical(const Path& path) override;
  error::Result<platform::DirReader, std::error_code> read_dir(const Path& path) override;
  error::Result<platform::OpenFolder, std::error_code> read_folder(const Path& path) override;
  // Decided by the folder's whole path.
  error::Result<platform::OpenFolder, std::error_code> read_folder_in(const platform::OpenFolder& parent,
                                                                      const std::string& name) override;
  error::Result<platform::OpenFolder, std::error_code> open_folder_in(const platform::OpenFolder& parent,
                                                                      const std::string& name) override;
  // Decided by the entry's whole path.
  error::Result<struct stat, std::error_code> status_in(const platform::OpenFolder& folder, const std::string& name,
                                                        bool follow_links) override;
  error::Result<platform::RegularFile, std::error_code> open_regular(
      const Path& path, platform::Links links = platform::Links::Follow) override;
  error::Result<platform::RegularFile, std::error_code> open_walked(const Path& path) override;
  error::Result<platform::WritableFile, std::error_code> open_for_writing(const Path& path,
                                                                          platform::WriteMode how) override;
  error::Result<platform::ReplacementFile, std::error_code> create_replacement(const Path& path) override;
  // Decided by the entry's whole path.
  error::Result<platform::ReplacementFile, std::error_code> create_replacement_in(const platform::OpenFolder& folder,
                                                                                  const std::string& name) override;
  std::error_code commit_replacement(platform::ReplacementFile& file,
                                     platform::Commit how = platform::Commit::Replace) override;
  // Each step of a file the seam handed out, as Call::Read, Call::Write and Call::Sync.
  std::error_code file_step(platform::FileStep step, const Path& path) override;
  // Decided by the entry's whole path.
  error::Result<platform::RegularFile, std::error_code> open_walked_in(const platform::OpenFolder& folder,
                                                                       const std::string& name) override;
  std::error_code make_dir(const Path& path, mode_t mode = 0777) override;
  std::error_code write_new_file(const Path& path, std::string_view text) override;
  std::error_code replace_file(const Path& from, const Path& to) override;
  // A fault here fails the whole move; otherwise the host's trash runs over this seam, so the
  // faults of its single steps apply.
  error::Result<Path, std::string> move_to_trash(const Path& path) override;
  std::error_code rename_no_replace(const Path& from, const Path& to) override;
  std::error_code copy_file_new(const Path& from, const Path& to) override;
  std::error_code copy_symlink(const Path& from, const Path& to) override;
  std::error_code remove_empty_folder(const Path& path) override;
  std::error_code remove_tree(const Path& path) override;
  std::optional<platform::FileSystemCounts> space(const Path& path) override;
  error::Result<platform::ChildOutcome, std::error_code> run_child(const std::vector<std::string>& argv,
                                                                   std::chrono::milliseconds timeout,
                                                                   const platform::ChildOptions& options) override;
  std::optional<std::vector<platform::MountEntry>> mounts() override;
  std::optional<std::string> open_with_desktop(const Path& path) override;
  void log(std::string_view line) override;
  error::Result<platform::ContainedDir, std::error_code> open_contained(const Path& root) override;
  // Decided by the folder's whole path below the root.
  error::Result<platform::UniqueFd, std::error_code> make_contained_folders(
      const platform::ContainedDir& root, const std::vector<std::string>& parts) override;
  // Decided by "<temporary folder>/<prefix>"; the folder goes through `remove_tree` here.
  error::Result<platform::PrivateTempDir, std::error_code> make_private_temp_dir(std::string_view prefix) override;
  error::Result<platform::FileLock, std::error_code> lock_file(const Path& path,
                                                               platform::LockClock::time_point deadline) override;

 private:
  // Counts the call and answers its fault, if any.
  std::error_code fault(Call kind, const Path& first, const Path& second = {});
  // Runs `after_folder_read` for a folder read.
  error::Result<platform::OpenFolder, std::error_code> after_read(
      error::Result<platform::OpenFolder, std::error_code>&& read);

  mutable std::mutex mutex_;
  std::map<Call, unsigned> counts_;
  std::map<std::pair<Call, unsigned>, int> nth_;
  std::map<Call, int> every_;
  std::map<Call, Rule> rules_;
  unsigned calls_ = 0;
  unsigned nth_call_ = 0;
  int nth_call_errnum_ = 0;
  std::vector<Call> failed_;
  std::vector<std::vector<std::string>> children_run_;
  std::vector<std::chrono::milliseconds> child_limits_;
  std::vector<std::string> logged_;
};

// The ways a folder cannot be read while a walk runs, for `first_folder_below_fails`.
struct UnreadableFolder {
  const char* what;
  int errnum;  // 0: the folder is removed just before it is read
};
inline constexpr UnreadableFolder kUnreadableFolders[] = {
    {"vanishes mid-walk", 0}, {"EIO", EIO}, {"permission denied", EACCES}};

// A rule for Call::ReadFolder: the first folder read below `root` fails with `errnum` (0: it is
// removed just before it is read, as if while the walk runs) and is written to `failed`; the
// other reads go through. The rest of a walk comes after the failed folder.
FaultFs::Rule first_folder_below_fails(const std::filesystem::path& root, int errnum, std::filesystem::path& failed);

}  // namespace testsupport
