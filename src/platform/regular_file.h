// Opening a regular file for reading without ever blocking on it, and reading from it. This is
// the one way the program opens a file it only reads (hashing, previews, copies, the asset
// scheme).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "error/result.h"
#include "platform/file_ops_fwd.h"
#include "platform/bounded_read.h"
#include "platform/seam_file.h"
#include "platform/unique_fd.h"

namespace platform {

// Errors of our own that have no errno.
enum class FsErrc {
  not_regular_file = 1,  // "not a regular file"
  nul_in_path,           // "the path contains a NUL byte"
  name_not_utf8,         // "a name on the path is not valid UTF-8 and cannot be told apart"
  temporary_removed,     // "the temporary file was removed by another program before it was put in place"
};
const std::error_category& fs_category();
std::error_code make_error_code(FsErrc e);

// A regular file open read-only (close-on-exec), with the size it had when opened. Its reads
// ask the seam that handed it out first (see SeamFile). One thread at a time, except `read_at`
// and `read_text_at`, which leave the file offset alone.
class RegularFile : public SeamFile {
 public:
  RegularFile() = default;
  RegularFile(UniqueFd fd, std::uint64_t size) : SeamFile(std::move(fd)), size_(size) {}

  std::uint64_t size() const { return size_; }
  // The descriptor, given up to a library that reads it itself (its reads are not the seam's).
  UniqueFd release() { return std::move(fd_); }

  // Up to `size` bytes at the file offset into `buffer`; `got` is 0 at the end. Retries EINTR.
  std::error_code read(unsigned char* buffer, std::size_t size, std::size_t& got);
  // Up to `size` bytes at `offset`, short only at the end of the file (`read_full_at`).
  std::error_code read_at(unsigned char* buffer, std::size_t size, std::uint64_t offset, std::size_t& got) const;
  // Up to `length` bytes at `offset` as `platform::read_at` reads them.
  error::Result<std::string, std::string> read_text_at(std::uint64_t offset, std::uint64_t length) const;
  // The rest of the file in pieces, each passed to `sink`, as `read_to_end` reads them with the
  // size the file had when opened.
  std::error_code read_to_end(const ByteSink& sink);

 private:
  std::uint64_t size_ = 0;
};

// Whether a symbolic link as the last component of a path is followed.
enum class Links { Follow, Refuse };

// Opens the regular file that `path` names or, unless `links` refuses, leads to. Its kind is
// checked on an O_PATH descriptor, which opens nothing, so a device or FIFO is never opened at
// all; that same file is then opened for reading, which waits only while another program gives
// up a lease on it (a file server, a sync client), as any reader would. Errors: the system's (a
// path holding a NUL byte is ENOENT); EISDIR for a folder; FsErrc::not_regular_file for FIFOs,
// devices, sockets and a refused link. Safe from any thread.
error::Result<RegularFile, std::error_code> open_regular_file(const std::filesystem::path& path,
                                                              Links links = Links::Follow);

// Opens the regular file `path` for appending, created (0666 before the umask) when nothing is
// there. A link as the last component is never followed and nothing is waited on: a link, FIFO,
// device or socket is FsErrc::not_regular_file, a folder EISDIR, other errors the system's.
// Safe from any thread.
error::Result<UniqueFd, std::error_code> open_regular_for_append(const std::filesystem::path& path);

// The first of `paths` that names anything but a regular file, links included, as "{path} is a
// link or not a regular file" ("{path}: {reason}" when its status cannot be read); nothing when
// each names a regular file or nothing at all. Links are not followed; the status is read
// through `files`.
std::optional<std::string> first_taken_name(const std::vector<std::filesystem::path>& paths, FileSystem& files);

// Opens a file that a folder walk has just seen as a regular file, with one open and one status
// (for scans that open every file they meet): a link put in its place is not followed
// (ELOOP), a FIFO put there does not block the open, and anything but a regular file is refused
// as by `open_regular_file`. Safe from any thread.
error::Result<RegularFile, std::error_code> open_walked_file(const std::filesystem::path& path);
// The same for the entry `name` (raw bytes) of the open folder `dir`.
error::Result<RegularFile, std::error_code> open_walked_file_in(int dir, const std::string& name);

// How the asset scheme answers a file it cannot serve.
enum class FileRefusalKind {
  NotFound,   // no such file, or a path component that is not a folder
  Forbidden,  // not a regular file (folder, FIFO, device, socket) or no permission
};
FileRefusalKind refusal_kind(const std::error_code& ec);

// Reads up to `size` bytes into `buffer`; `got` is 0 at the end of the file. Retries EINTR.
std::error_code read_some(int fd, unsigned char* buffer, std::size_t size, std::size_t& got);
// Reads up to `size` bytes at `offset` into `buffer`, short only at the end of the file; `got`
// is how many. Retries EINTR. Safe from any thread on a shared `fd`.
std::error_code read_full_at(int fd, unsigned char* buffer, std::size_t size, std::uint64_t offset, std::size_t& got);

// Writes all of `bytes`, retrying EINTR and short writes.
std::error_code write_all(int fd, std::string_view bytes);

// Reads up to `length` bytes at `offset`; short only at the end of the file. Never asks for
// more memory than a regular file holds past `offset` (other files: than they give).
error::Result<std::string, std::string> read_at(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::FsErrc> : std::true_type {};
