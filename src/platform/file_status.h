// The status (stat/lstat) of a path.
#pragma once

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "error/result.h"

namespace platform {

// The metadata of `path` (raw bytes), following a final symbolic link when `follow_links`.
// A path with a NUL byte names nothing (ENOENT). The error is the system's reason.
error::Result<struct stat, std::error_code> file_status(const std::string& path, bool follow_links);

}  // namespace platform
