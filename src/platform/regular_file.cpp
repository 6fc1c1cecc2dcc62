#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace platform {

error::Result<RegularFile, FileRefusal> open_regular_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    const auto kind = (e == ENOENT || e == ENOTDIR) ? FileRefusalKind::NotFound : FileRefusalKind::Forbidden;
    return error::err(FileRefusal{kind, fmt::format("{}: {}", path.native(), std::strerror(e))});
  }
  UniqueFd owned(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    return error::err(FileRefusal{FileRefusalKind::Forbidden, fmt::format("{}: {}", path.native(), std::strerror(errno))});
  }
  if (!S_ISREG(st.st_mode)) {
    return error::err(FileRefusal{FileRefusalKind::Forbidden, fmt::format("{}: not a regular file", path.native())});
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return RegularFile{std::move(owned), static_cast<std::uint64_t>(st.st_size)};
}

error::Result<std::string, std::string> read_at(int fd, std::uint64_t offset, std::uint64_t length) {
  std::string out(length, '\0');
  std::uint64_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return error::err(std::string(std::strerror(errno)));
    }
    if (n == 0) break;
    done += static_cast<std::uint64_t>(n);
  }
  out.resize(done);
  return out;
}

}  // namespace platform
