// The platform seam: every call into the operating system that a test may want to fail goes
// through one `FileSystem`, in the manner of LevelDB's Env. The base class is the host itself;
// a test overrides single calls (see tests/support/fault_fs.h). Commands take the seam from
// the service bundle (`app::Services::files`); nothing below the command table defaults to
// `host_file_system()`, so a helper that forgets the seam does not compile.
// Nothing here replaces an existing entry: every call that creates a name fails with EEXIST
// when something is already there; a whole new version of a file is written through
// `create_replacement` and put in place by `commit_replacement` (the one way to write a file
// whole), and `replace_file` renames the download's resumable partial file over its target.
// Every file the seam hands out is an object that asks `file_step` before each read, write and
// flush, so that a fault seam can fail any of them (see platform/seam_file.h).
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "error/result.h"
#include "platform/child_process.h"
#include "platform/contained_dir.h"
#include "platform/dir_reader.h"
#include "platform/disk_space.h"
#include "platform/file_lock.h"
#include "platform/file_ops_fwd.h"
#include "platform/mounts.h"
#include "platform/private_temp_dir.h"
#include "platform/regular_file.h"
#include "platform/replacement_file.h"
#include "platform/seam_file.h"
#include "platform/unique_fd.h"

namespace platform {

// How `FileSystem::open_for_writing` opens a file.
enum class WriteMode { New, Truncate, Append, AppendOrCreate };

// Safe from any thread, for the host and for every double; errors are the system's.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Whether a path received as text may be acted on; every command that takes a path asks
  // first (the listing commands excepted), so no path ever names another one:
  //   FsErrc::nul_in_path    a NUL byte, where the system calls would cut the path short;
  //   FsErrc::name_not_utf8  a component holding U+FFFD whose folder has a name that is not
  //                          valid UTF-8 and reads the same once shown (the listing shows such
  //                          names with U+FFFD), so the path could mean either of them.
  // Not virtual: no double can skip it.
  std::error_code check_path(std::string_view path) const;

  // The metadata of `path`, following a final symbolic link when `follow_links` (stat/lstat).
  virtual error::Result<struct stat, std::error_code> status(const std::filesystem::path& path, bool follow_links);

  // The absolute path without links, "." or ".."; every component must exist.
  virtual error::Result<std::filesystem::path, std::error_code> canonical(const std::filesystem::path& path);
  // `canonical` of the longest existing leading part, the rest appended as written.
  virtual error::Result<std::filesystem::path, std::error_code> weakly_canonical(const std::filesystem::path& path);

  // Opens a folder for reading its entries (see DirReader).
  virtual error::Result<DirReader, std::error_code> read_dir(const std::filesystem::path& path);

  // Reads the folder `path` whole: names with the types the directory read gives, the folder
  // left open for `status_in` (see OpenFolder). For walks.
  virtual error::Result<OpenFolder, std::error_code> read_folder(const std::filesystem::path& path);
  // Reads the folder `name` in the open `parent` whole, as `read_folder` does, opened relative
  // to it without following a link (`read_open_folder_in`): a link there is ELOOP.
  virtual error::Result<OpenFolder, std::error_code> read_folder_in(const OpenFolder& parent, const std::string& name);
  // Opens the folder `name` (".." too) in the open `parent` the same way, reading nothing; for
  // a walk that closed a folder and needs it again (`open_folder_in`).
  virtual error::Result<OpenFolder, std::error_code> open_folder_in(const OpenFolder& parent, const std::string& name);
  // The metadata of `name` in an open folder, relative to it (fstatat), following a final
  // symbolic link when `follow_links`; EBADF when the folder is closed.
  virtual error::Result<struct stat, std::error_code> status_in(const OpenFolder& folder, const std::string& name,
                                                                bool follow_links);

  // `open_regular_file`: the one way to open a file for reading; `links` as there.
  virtual error::Result<RegularFile, std::error_code> open_regular(const std::filesystem::path& path,
                                                                   Links links = Links::Follow);
  // `open_walked_file`: a file that a walk has just seen as a regular file, by its path.
  virtual error::Result<RegularFile, std::error_code> open_walked(const std::filesystem::path& path);
  // `open_walked_file_in`: a file that a walk has just seen as a regular file in an open
  // folder, opened relative to it; EBADF when the folder is closed.
  virtual error::Result<RegularFile, std::error_code> open_walked_in(const OpenFolder& folder, const std::string& name);

  // Creates one folder (`mode` before the umask); EEXIST when anything is there.
  virtual std::error_code make_dir(const std::filesystem::path& path, mode_t mode = 0777);

  // Creates the new file `path` (0600) holding `text`, flushed to disk. EEXIST when anything is
  // there (never truncated); a failed write removes the file it created.
  virtual std::error_code write_new_file(const std::filesystem::path& path, std::string_view text);

  // Opens `path` for writing, close-on-exec, as `how` says:
  //   WriteMode::New             a new empty file (0666 before the umask), a link at `path` never
  //                              followed; EEXIST when anything is there;
  //   WriteMode::Truncate        created or emptied;
  //   WriteMode::Append          appended to; ENOENT when nothing is there;
  //   WriteMode::AppendOrCreate  `open_regular_for_append`: created when missing, a link, FIFO,
  //                              device or socket refused (FsErrc::not_regular_file).
  virtual error::Result<WritableFile, std::error_code> open_for_writing(const std::filesystem::path& path,
                                                                        WriteMode how);

  // `ReplacementFile::create`: a whole new version of `path` under a hidden, locked temporary
  // name beside it.
  virtual error::Result<ReplacementFile, std::error_code> create_replacement(const std::filesystem::path& path);
  // `ReplacementFile::create_in`: the same for the entry `name` of the open `folder`, every
  // step relative to it.
  virtual error::Result<ReplacementFile, std::error_code> create_replacement_in(const OpenFolder& folder,
                                                                                const std::string& name);
  // `ReplacementFile::commit`: flushes `file` and renames it to its name as `how` says.
  virtual std::error_code commit_replacement(ReplacementFile& file, Commit how = Commit::Replace);

  // Renames `from` over `to`, replacing what is there (rename), then flushes the folder of `to`
  // so that the rename survives a crash. Only for a file kept on purpose under a name of its
  // own until it is whole (the model download's resumable `.partial` file); every other whole
  // file is written through `create_replacement`.
  virtual std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

  // Asked by every file this seam handed out before each `step` on it (`path` is the file's):
  // an error fails the step before it reaches the system. The host lets every step through.
  virtual std::error_code file_step(FileStep step, const std::filesystem::path& path);

  // Renames `from` to `to` unless something (even a dangling link) is at `to`: then EEXIST and
  // both stay as they were. renameat2(RENAME_NOREPLACE), or `rename_no_replace_fallback` where the
  // file system does not offer it. Across file systems EXDEV.
  virtual std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

  // Creates the new file `to` with the contents and permission bits of the regular file that
  // `from` names or leads to. EEXIST when anything is at `to` (never truncated); EISDIR for a
  // folder; FsErrc::not_regular_file for FIFOs, devices and sockets; ReadErrc::pseudo_file for
  // the kernel's pseudo files (/proc, /sys). The copy is a replacement of `to` (its source opened
  // with `open_regular`, its temporary made by `create_replacement`, every read and write asked
  // of this seam), gets its mode, and is committed without replacing once complete: a copy cut
  // short never leaves a partial file under that name. Holes stay holes.
  virtual std::error_code copy_file_new(const std::filesystem::path& from, const std::filesystem::path& to);

  // Creates a symbolic link at `to` with the same target text as the link `from`.
  virtual std::error_code copy_symlink(const std::filesystem::path& from, const std::filesystem::path& to);

  // Removes the folder `path` only when it is empty: ENOTEMPTY (or EEXIST) when it is not.
  virtual std::error_code remove_empty_folder(const std::filesystem::path& path);

  // Removes `path`: a folder with everything in it, anything else (a link too) by itself.
  // A missing path is ENOENT.
  virtual std::error_code remove_tree(const std::filesystem::path& path);

  // Moves `path` (a link itself, never what it leads to) into the desktop's trash: the
  // freedesktop trash of the file system that holds it (see platform/system_trash.h), never a
  // copy across file systems. Answers the item's path in the trash; on failure the item stays
  // where it was and the text describes why.
  virtual error::Result<std::filesystem::path, std::string> move_to_trash(const std::filesystem::path& path);

  // The capacity counts (statvfs) of the file system holding `path`; nothing when it cannot
  // be queried.
  virtual std::optional<FileSystemCounts> space(const std::filesystem::path& path);

  // `run_child`: a helper program with a time limit. Blocks the calling thread.
  virtual error::Result<ChildOutcome, std::error_code> run_child(const std::vector<std::string>& argv,
                                                                 std::chrono::milliseconds timeout,
                                                                 const ChildOptions& options = {});

  // The mounts of this process (/proc/self/mountinfo); nothing when the table cannot be read.
  virtual std::optional<std::vector<MountEntry>> mounts();

  // Opens `path` with the desktop's default application for it; nothing on success, else the
  // desktop's description of the failure.
  virtual std::optional<std::string> open_with_desktop(const std::filesystem::path& path);

  // The program's diagnostic log: one line (a newline is added), standard error on the host.
  virtual void log(std::string_view line);

  // `ContainedDir::open`: the folder `root` (links followed for the root itself only), opened
  // to write below it without leaving it (see platform/contained_dir.h).
  virtual error::Result<ContainedDir, std::error_code> open_contained(const std::filesystem::path& root);
  // `ContainedDir::make_folders`: the folder `parts` below `root`, each missing one created.
  virtual error::Result<UniqueFd, std::error_code> make_contained_folders(const ContainedDir& root,
                                                                          const std::vector<std::string>& parts);

  // `PrivateTempDir::make`: a new private folder in the system's temporary folder, removed
  // through this seam, which must outlive it, when its owner goes.
  virtual error::Result<PrivateTempDir, std::error_code> make_private_temp_dir(std::string_view prefix);

  // `lock_file`: the lock across processes on `path`, waited for until `deadline`.
  virtual error::Result<FileLock, std::error_code> lock_file(const std::filesystem::path& path,
                                                             LockClock::time_point deadline);

  // Whether a walk may read folders on other threads ahead of its visits (`WalkSettings::read_ahead`):
  // true on the host, false for doubles unless they say so, so their calls keep one order.
  virtual bool reads_in_parallel() const;

 private:
  // `file`, watched by this seam as the file at `path`.
  error::Result<RegularFile, std::error_code> watched(error::Result<RegularFile, std::error_code> file,
                                                      const std::filesystem::path& path);
};

// The rename without renameat2, for file systems that lack RENAME_NOREPLACE: link + unlink for
// anything but a folder (an exclusive placeholder file replaced by rename where hard links are
// not supported), an exclusive placeholder folder replaced by rename for a folder.
std::error_code rename_no_replace_fallback(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
