// Whether someone holds the advisory lock (flock) of a file (tests only).
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_lock.h"

namespace testsupport {

// Another open file of `lock_path` (created when missing) tries the lock without waiting;
// true when someone else holds it.
inline bool lock_held_elsewhere(const std::filesystem::path& lock_path) {
  const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// How many waits for the flock of `lock_path` are queued in the kernel now, by the lines of
// /proc/locks that mark a blocked request ("->") on the file's inode.
inline int lock_waiters(const std::filesystem::path& lock_path) {
  struct stat st {};
  if (::stat(lock_path.c_str(), &st) != 0) return 0;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  int waiters = 0;
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) ++waiters;
  }
  return waiters;
}

// Shortens `platform::lock_wait()` for the scope, so that a lock held on purpose fails at once.
class ScopedLockWait {
 public:
  explicit ScopedLockWait(std::chrono::milliseconds wait) : old_(platform::lock_wait()) {
    platform::set_lock_wait(wait);
  }
  ~ScopedLockWait() { platform::set_lock_wait(old_); }
  ScopedLockWait(const ScopedLockWait&) = delete;
  ScopedLockWait& operator=(const ScopedLockWait&) = delete;

 private:
  std::chrono::milliseconds old_;
};

// Holds the lock of `lock_path` (created when missing) through a descriptor of its own, as
// another instance of the program would, until the scope ends.
class HeldElsewhere {
 public:
  explicit HeldElsewhere(const std::filesystem::path& lock_path)
      : fd_(::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600)) {
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~HeldElsewhere() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldElsewhere(const HeldElsewhere&) = delete;
  HeldElsewhere& operator=(const HeldElsewhere&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

}  // namespace testsupport
