// The platform seam: every call into the operating system that a test may want to fail goes
// through one `FileSystem`, in the manner of LevelDB's Env. The base class is the host itself;
// a test overrides single calls (see tests/support/fault_fs.h). Commands take the seam from
// the service bundle (`app::Services::files`); nothing below the command table defaults to
// `host_file_system()`, so a helper that forgets the seam does not compile.
// Nothing here replaces an existing entry: every call that creates a name fails with EEXIST
// when something is already there; `replace_file` alone puts a whole new version of one of
// our own files in place of the old one.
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
#include "platform/dir_reader.h"
#include "platform/disk_space.h"
#include "platform/file_ops_fwd.h"
#include "platform/mounts.h"
#include "platform/regular_file.h"
#include "platform/replacement_file.h"
#include "platform/unique_fd.h"

namespace platform {

// A new file being written (see `FileSystem::create_temporary_file`); closed with the object.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual const std::filesystem::path& path() const = 0;
  // Writes all of `text` after what was written before.
  virtual std::error_code append(std::string_view text) = 0;
  // Sets the permission bits (fchmod).
  virtual std::error_code set_mode(mode_t mode) = 0;
  // Flushes what was written to the disk (fsync).
  virtual std::error_code sync() = 0;
};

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
  virtual error::Result<UniqueFd, std::error_code> open_for_writing(const std::filesystem::path& path, WriteMode how);

  // `ReplacementFile::create`: a whole new version of `path` under a hidden temporary name.
  virtual error::Result<ReplacementFile, std::error_code> create_replacement(const std::filesystem::path& path);
  // `ReplacementFile::commit`: flushes `file` and renames it over its path.
  virtual std::error_code commit_replacement(ReplacementFile& file);

  // Creates a new empty file (0600) with a hidden unique name beside `path`, `.<name>.XXXXXX` in
  // its folder, for a whole new version of `path` to be written and put in place by `replace_file`.
  virtual error::Result<std::unique_ptr<WritableFile>, std::error_code> create_temporary_file(
      const std::filesystem::path& path);

  // Renames `from` over `to`, replacing what is there (rename), then flushes the folder of `to`
  // so that the rename survives a crash.
  virtual std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

  // Renames `from` to `to` unless something (even a dangling link) is at `to`: then EEXIST and
  // both stay as they were. renameat2(RENAME_NOREPLACE), or `rename_no_replace_fallback` where the
  // file system does not offer it. Across file systems EXDEV.
  virtual std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

  // Creates the new file `to` with the contents and permission bits of the regular file that
  // `from` names or leads to. EEXIST when anything is at `to` (never truncated); EISDIR for a
  // folder; FsErrc::not_regular_file for FIFOs, devices and sockets; ReadErrc::pseudo_file for
  // the kernel's pseudo files (/proc, /sys). The copy is written under a hidden temporary name
  // in the folder of `to`, gets its mode, and is renamed to `to` without replacing once
  // complete: a copy cut short never leaves a partial file under that name. Holes stay holes.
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

  // Whether a walk may read folders on other threads ahead of its visits (`WalkSettings::read_ahead`):
  // true on the host, false for doubles unless they say so, so their calls keep one order.
  virtual bool reads_in_parallel() const;
};

// The rename without renameat2, for file systems that lack RENAME_NOREPLACE: link + unlink for
// anything but a folder (an exclusive placeholder file replaced by rename where hard links are
// not supported), an exclusive placeholder folder replaced by rename for a folder.
std::error_code rename_no_replace_fallback(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
