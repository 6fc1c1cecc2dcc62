#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace platform {
namespace {

// The refusal for anything that is not a regular file, or nothing.
std::optional<error::AppError> refuse_kind(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISDIR(mode)) return error::AppError::from_errno(EISDIR);
  return error::AppError::Io("Not a regular file");
}

}  // namespace

error::AppResult<std::string> read_file_head(const std::string& path, std::size_t max_bytes) {
  if (path.find('\0') != std::string::npos) return error::err(error::AppError::from_errno(ENOENT));
  // Checked before opening, so a device or FIFO is never opened at all...
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return error::err(error::AppError::from_errno(errno));
  if (auto refusal = refuse_kind(st.st_mode)) return error::err(*refusal);
  // ...and again on the open descriptor, in case the path changed in between.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return error::err(error::AppError::from_errno(errno));
  if (::fstat(fd.get(), &st) != 0) return error::err(error::AppError::from_errno(errno));
  if (auto refusal = refuse_kind(st.st_mode)) return error::err(*refusal);

  std::string data(max_bytes, '\0');
  std::size_t filled = 0;
  while (filled < max_bytes) {
    const ssize_t n = ::read(fd.get(), data.data() + filled, max_bytes - filled);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return error::err(error::AppError::from_errno(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
  data.resize(filled);
  return data;
}

}  // namespace platform
