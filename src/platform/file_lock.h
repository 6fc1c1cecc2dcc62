// An exclusive advisory lock (flock) on a lock file, shared by every process that takes it.
// The lock lasts as long as its `FileLock`; a process that ends, however it ends, lets go of
// it with its descriptors. The descriptor is close-on-exec, so a child started meanwhile does
// not keep it.
#pragma once

#include <chrono>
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

using LockClock = std::chrono::steady_clock;

// How long a lock held by someone else is waited for: about 2 s. Tests may shorten it; safe
// from any thread.
std::chrono::milliseconds lock_wait();
void set_lock_wait(std::chrono::milliseconds wait);

// The end of a wait of `lock_wait()` starting now.
LockClock::time_point lock_deadline();

// Opens `path` (created 0600 when missing) and takes its lock for this caller alone, waiting
// for it until `deadline` while someone else holds it, in the kernel's queue
// (`platform::wait_for_lock`), so that peers taking turns at it pass it on rather than starve a
// waiter. Nothing waits past the deadline: the file is opened non-blocking, never through a
// final link (ELOOP), and must be a regular file (FsErrc::not_regular_file for a FIFO, device or
// socket, EISDIR for a folder); a lock still held at the deadline is EWOULDBLOCK, and with the
// deadline already past only one try is made. Two calls conflict even within one process.
// Otherwise the system's error.
error::Result<FileLock, std::error_code> lock_file(const std::filesystem::path& path,
                                                   LockClock::time_point deadline = lock_deadline());

}  // namespace platform
