// Waiting for the lock (flock) of an open lock file in the kernel's own queue, on a thread of
// its own, so that a peer letting go hands it to a waiter instead of to whoever polls first.
#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace platform {

// Takes the lock of `fd` (an open file of `path`) for it, waiting until `deadline`: `fd` holding
// the lock, else EWOULDBLOCK at the deadline (or the system's error). A lock that has passed to
// another holder since the last look (/proc/locks) is peers taking turns, not one keeping it: the
// deadline then moves on by the wait's length, at most 15 times. The wait is a blocking
// flock on a detached thread; given up at the deadline, that thread closes its file the moment
// the lock comes to it, so no lock outlives a "busy" answer. The next wait for the same path
// takes over such a thread while it still waits, so a lock held for long leaves at most one
// waiting thread per path behind. Safe from any thread.
error::Result<UniqueFd, std::error_code> wait_for_lock(const std::filesystem::path& path, UniqueFd fd,
                                                       std::chrono::steady_clock::time_point deadline);

}  // namespace platform
