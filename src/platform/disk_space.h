// The capacity counts of the file system that holds a path (statvfs).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct FileSystemCounts {
  std::uint64_t fragment_size = 0;     // f_frsize
  std::uint64_t blocks = 0;            // f_blocks
  std::uint64_t free_blocks = 0;       // f_bfree
  std::uint64_t available_blocks = 0;  // f_bavail, free to unprivileged users
};

// Nothing when the path cannot be queried (missing, no permission, a NUL byte inside).
std::optional<FileSystemCounts> file_system_counts(const std::string& path);

}  // namespace platform
