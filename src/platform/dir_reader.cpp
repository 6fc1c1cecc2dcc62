#include "platform/dir_reader.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

error::Result<DirReader, std::error_code> DirReader::open(const std::string& path) {
  if (path.find('\0') != std::string::npos) return error::err(std::error_code(ENOENT, std::generic_category()));
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return error::err(std::error_code(errno, std::generic_category()));
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int e = errno;
    ::close(fd);
    return error::err(std::error_code(e, std::generic_category()));
  }
  return DirReader(dir);
}

DirReader::~DirReader() {
  if (dir_ != nullptr) ::closedir(dir_);
}

DirReader::DirReader(DirReader&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}

error::Result<std::optional<DirEntry>, DirReader::Failure> DirReader::next() {
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir_);
    if (d == nullptr) {
      if (errno != 0) return error::err(Failure{std::error_code(errno, std::generic_category()), std::nullopt});
      return std::optional<DirEntry>();
    }
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    DirEntry entry;
    entry.name = d->d_name;
    if (::fstatat(::dirfd(dir_), d->d_name, &entry.status, AT_SYMLINK_NOFOLLOW) != 0) {
      return error::err(Failure{std::error_code(errno, std::generic_category()), std::move(entry.name)});
    }
    return std::optional<DirEntry>(std::move(entry));
  }
}

}  // namespace platform
