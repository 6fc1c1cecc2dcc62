/*
 * Swaps descriptor 1 for /dev/null while the object lives; `write_all` uses the saved duplicate,
 * which the destructor puts back.
 */
#include "platform/private_stdout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

PrivateStdout::PrivateStdout() {
  // Asking for 3 or higher keeps the copy off a standard descriptor that happens to be closed;
  // close-on-exec keeps it from programs started meanwhile.
  saved_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, STDOUT_FILENO);
    ::close(null_fd);
  }
}

PrivateStdout::~PrivateStdout() {
  if (saved_ < 0) return;
  ::dup2(saved_, STDOUT_FILENO);
  ::close(saved_);
}

bool PrivateStdout::write_all(std::string_view bytes) {
  if (saved_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(saved_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace platform
