#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>

#include "platform/errno_code.h"
#include "platform/lock_waiter.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

std::atomic<std::chrono::milliseconds::rep> wait_ms{2000};

// The lock file, opened without waiting (a FIFO would wait for a writer) and checked to be a
// regular file.
error::Result<UniqueFd, std::error_code> open_lock_file(const std::filesystem::path& path) {
  constexpr int kFlags = O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  UniqueFd fd(::open(path.c_str(), kFlags, 0600));
  if (!fd.valid()) return error::err(errno_code());
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return error::err(errno_code());
  if (S_ISDIR(st.st_mode)) return error::err(errno_code(EISDIR));
  if (!S_ISREG(st.st_mode)) return error::err(make_error_code(FsErrc::not_regular_file));
  return fd;
}

// The lock at once when it is free; else, unless the deadline has passed, in the kernel's queue.
error::Result<UniqueFd, std::error_code> lock_until(const std::filesystem::path& path, UniqueFd fd,
                                                    LockClock::time_point deadline) {
  int result = 0;
  while ((result = ::flock(fd.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result == 0) return fd;
  if (errno != EWOULDBLOCK) return error::err(errno_code());
  if (LockClock::now() >= deadline) return error::err(errno_code(EWOULDBLOCK));
  return wait_for_lock(path, std::move(fd), deadline);
}

}  // namespace

std::chrono::milliseconds lock_wait() { return std::chrono::milliseconds(wait_ms.load()); }

void set_lock_wait(std::chrono::milliseconds wait) { wait_ms.store(wait.count()); }

LockClock::time_point lock_deadline() { return LockClock::now() + lock_wait(); }

error::Result<FileLock, std::error_code> lock_file(const std::filesystem::path& path, LockClock::time_point deadline) {
  auto fd = open_lock_file(path);
  if (!fd) return error::err(fd.error());
  auto locked = lock_until(path, std::move(fd).value(), deadline);
  if (!locked) return error::err(locked.error());
  return FileLock(std::move(locked).value());
}

}  // namespace platform
