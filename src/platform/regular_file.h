// Opening a regular file for reading without ever blocking on it, and reading from it. This is
// the one way the program opens a file it only reads (hashing, previews, copies, the asset
// scheme).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace platform {

// Errors of our own that have no errno.
enum class FsErrc {
  not_regular_file = 1,  // "not a regular file"
  nul_in_path,           // "the path contains a NUL byte"
  name_not_utf8,         // "a name on the path is not valid UTF-8 and cannot be told apart"
};
const std::error_category& fs_category();
std::error_code make_error_code(FsErrc e);

struct RegularFile {
  UniqueFd fd;  // open read-only, close-on-exec
  std::uint64_t size = 0;
};

// Opens the regular file that `path` names or leads to. Its kind is checked on an O_PATH
// descriptor, which opens nothing, so a device or FIFO is never opened at all; that same file
// is then opened for reading, which waits only while another program gives up a lease on it
// (a file server, a sync client), as any reader would. Errors: the system's (a path holding a
// NUL byte is ENOENT); EISDIR for a folder; FsErrc::not_regular_file for FIFOs, devices and
// sockets. Safe from any thread.
error::Result<RegularFile, std::error_code> open_regular_file(const std::filesystem::path& path);

// Opens a file that a folder walk has just seen as a regular file, with one open and one status
// (for scans that open every file they meet): a link put in its place is not followed
// (ELOOP), a FIFO put there does not block the open, and anything but a regular file is refused
// as by `open_regular_file`. Safe from any thread.
error::Result<RegularFile, std::error_code> open_walked_file(const std::filesystem::path& path);

// How the asset scheme answers a file it cannot serve.
enum class FileRefusalKind {
  NotFound,   // no such file, or a path component that is not a folder
  Forbidden,  // not a regular file (folder, FIFO, device, socket) or no permission
};
FileRefusalKind refusal_kind(const std::error_code& ec);

// Reads up to `size` bytes into `buffer`; `got` is 0 at the end of the file. Retries EINTR.
std::error_code read_some(int fd, unsigned char* buffer, std::size_t size, std::size_t& got);

// Reads up to `length` bytes at `offset`; short only at the end of the file.
error::Result<std::string, std::string> read_at(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::FsErrc> : std::true_type {};
