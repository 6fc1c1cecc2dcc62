#include "support/open_latch.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>

namespace testsupport {

OpenLatch::OpenLatch(const std::vector<std::filesystem::path>& files) {
  std::signal(SIGIO, SIG_IGN);
  for (const auto& file : files) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
      if (fd >= 0) ::close(fd);
      release();
      throw std::runtime_error("cannot take a lease on " + file.string());
    }
    fds_.push_back(fd);
  }
}

OpenLatch::~OpenLatch() { release(); }

std::size_t OpenLatch::waiting() const {
  std::size_t n = 0;
  // A write lease that someone is breaking reads as the lease it is going down to.
  for (const int fd : fds_) n += ::fcntl(fd, F_GETLEASE) != F_WRLCK ? 1 : 0;
  return n;
}

void OpenLatch::release() {
  for (const int fd : fds_) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
  }
  fds_.clear();
}

}  // namespace testsupport
