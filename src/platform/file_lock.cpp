#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <fmt/format.h>

#include "platform/errno_code.h"

namespace platform {

error::Result<FileLock, std::error_code> lock_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return error::err(errno_code());
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return error::err(errno_code());
  }
  return FileLock(std::move(fd));
}

error::Result<std::shared_ptr<void>, std::string> hold_file_lock(const std::filesystem::path& path) {
  auto locked = lock_file(path);
  if (!locked) return error::err(fmt::format("cannot lock {}: {}", path.string(), locked.error().message()));
  return std::shared_ptr<void>(std::make_shared<FileLock>(std::move(locked).value()));
}

}  // namespace platform
