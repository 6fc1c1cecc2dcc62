// The file-system calls behind the file operations, in one place so tests can fail them.
// Nothing here replaces an existing entry: every call that creates a name fails with
// EEXIST when something is already there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "error/result.h"

namespace platform {

// Errors of our own that have no errno.
enum class FsErrc {
  not_regular_file = 1,  // "not a regular file"
  nul_in_path,           // "the path contains a NUL byte"
  name_not_utf8,         // "a name on the path is not valid UTF-8 and cannot be told apart"
};
const std::error_category& fs_category();
std::error_code make_error_code(FsErrc e);

// Owns one file descriptor and closes it at the end of its scope.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd();
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;

  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// Opens the regular file that `path` names or leads to, for reading. Never blocks on a FIFO.
// A folder fails with EISDIR, any other kind that is not a regular file with
// FsErrc::not_regular_file, a pseudo file of the kernel (/proc, /sys) with ReadErrc::pseudo_file.
error::Result<OwnedFd, std::error_code> open_regular_for_reading(const std::filesystem::path& path);

// The seam for the calls that tests want to fail. The base class is the host's own file
// system; a test overrides single calls. Safe from any thread.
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

  // Renames `from` to `to` unless something (even a dangling link) is at `to`: then EEXIST and
  // both stay as they were. renameat2(RENAME_NOREPLACE), or `rename_no_replace_fallback` where the
  // file system does not offer it. Across file systems EXDEV.
  virtual std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

  // Creates the new file `to` with the contents and permission bits of the regular file that
  // `from` names or leads to. EEXIST when anything is at `to` (never truncated); EISDIR for a
  // folder; FsErrc::not_regular_file for FIFOs, devices and sockets. A failed copy removes the
  // file it created.
  virtual std::error_code copy_file_new(const std::filesystem::path& from, const std::filesystem::path& to);

  // Creates a symbolic link at `to` with the same target text as the link `from`.
  virtual std::error_code copy_symlink(const std::filesystem::path& from, const std::filesystem::path& to);

  // Creates one folder (0777 before the umask); EEXIST when anything is there.
  virtual std::error_code make_dir(const std::filesystem::path& path);

  // Removes the folder `path` only when it is empty: ENOTEMPTY (or EEXIST) when it is not.
  virtual std::error_code remove_empty_folder(const std::filesystem::path& path);

  // Removes `path`: a folder with everything in it, anything else (a link too) by itself.
  // A missing path is ENOENT.
  virtual std::error_code remove_tree(const std::filesystem::path& path);
};

// The host's file system, shared by every caller.
FileSystem& host_file_system();

// The rename without renameat2, for file systems that lack RENAME_NOREPLACE: link + unlink for
// anything but a folder (an exclusive placeholder file replaced by rename where hard links are
// not supported), an exclusive placeholder folder replaced by rename for a folder.
std::error_code rename_no_replace_fallback(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::FsErrc> : std::true_type {};
