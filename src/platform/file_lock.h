// An exclusive advisory lock (flock) on a lock file, shared by every process that takes it.
// The lock lasts as long as its `FileLock`; a process that ends, however it ends, lets go of
// it with its descriptors. The descriptor is close-on-exec, so a child started meanwhile does
// not keep it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace platform {

class FileLock {
 public:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  UniqueFd fd_;  // closing it releases the lock
};

// Opens `path` (created 0600 when missing, never through a final link) and waits until this
// caller alone holds its lock. Two calls conflict even within one process. The system's error
// when the file cannot be opened or locked.
error::Result<FileLock, std::error_code> lock_file(const std::filesystem::path& path);

// `lock_file` in the form `commands::JsonFileStore` takes: the holder, or "cannot lock {path}: {reason}".
error::Result<std::shared_ptr<void>, std::string> hold_file_lock(const std::filesystem::path& path);

}  // namespace platform
