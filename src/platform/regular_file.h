// Opens a file for reading only when it is a regular file, without ever blocking on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace platform {

struct RegularFile {
  UniqueFd fd;  // open read-only, close-on-exec, blocking mode restored
  std::uint64_t size = 0;
};

enum class FileRefusalKind {
  NotFound,   // no such file, or a path component that is not a folder
  Forbidden,  // not a regular file (folder, FIFO, device, socket) or no permission
};

struct FileRefusal {
  FileRefusalKind kind;
  std::string text;  // "{path}: {reason}"
};

// Opens `path` (following links) with O_NONBLOCK, so a FIFO without a writer or a device
// cannot hang the caller, and keeps it only when fstat says it is a regular file.
error::Result<RegularFile, FileRefusal> open_regular_file(const std::filesystem::path& path);

// Reads up to `length` bytes at `offset`; short only at the end of the file.
error::Result<std::string, std::string> read_at(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace platform
