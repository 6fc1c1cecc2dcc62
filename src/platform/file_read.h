// Capped reads of regular files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace platform {

// Up to `max_bytes` bytes from the start of the regular file at `path` (raw bytes, links
// followed). Only a regular file is opened for reading: a folder fails with the system's
// "Is a directory", any other kind (FIFO, device, socket) with "Not a regular file", so
// nothing here waits on a writer or reads an endless stream. A file that grows while it is
// read still yields at most `max_bytes`. Errors are AppError::Io with the system's reason.
// The file is opened through `files`.
error::AppResult<std::string> read_file_head(FileSystem& files, const std::string& path, std::size_t max_bytes);
// The same on the host, for the host's side of the seam only (the mount table that
// `FileSystem::mounts` reads); everything else reads through a `FileSystem`.
error::AppResult<std::string> read_host_file_head(const std::string& path, std::size_t max_bytes);

}  // namespace platform
