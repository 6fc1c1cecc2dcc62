#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/errno_code.h"

namespace platform {
namespace {

class FsCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "sorvanta-fs"; }
  std::string message(int value) const override {
    switch (static_cast<FsErrc>(value)) {
      case FsErrc::not_regular_file: return "not a regular file";
      case FsErrc::nul_in_path: return "the path contains a NUL byte";
      case FsErrc::name_not_utf8: return "a name on the path is not valid UTF-8 and cannot be told apart";
    }
    return "unknown file-system error";
  }
};

// The refusal for anything that is not a regular file, or nothing.
std::error_code refuse_kind(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return errno_code(EISDIR);
  return make_error_code(FsErrc::not_regular_file);
}

}  // namespace

const std::error_category& fs_category() {
  static const FsCategory category;
  return category;
}

std::error_code make_error_code(FsErrc e) { return {static_cast<int>(e), fs_category()}; }

error::Result<RegularFile, std::error_code> open_regular_file(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return error::err(errno_code(ENOENT));
  const UniqueFd where(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (!where.valid()) return error::err(errno_code(errno));
  struct stat st {};
  if (::fstat(where.get(), &st) != 0) return error::err(errno_code(errno));
  if (auto refused = refuse_kind(st.st_mode)) return error::err(refused);
  const std::string same = "/proc/self/fd/" + std::to_string(where.get());
  UniqueFd fd(::open(same.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return error::err(errno_code(errno));
  if (::fstat(fd.get(), &st) != 0) return error::err(errno_code(errno));
  return RegularFile{std::move(fd), static_cast<std::uint64_t>(st.st_size)};
}

error::Result<RegularFile, std::error_code> open_walked_file(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return error::err(errno_code(ENOENT));
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return error::err(errno_code(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return error::err(errno_code(errno));
  if (auto refused = refuse_kind(st.st_mode)) return error::err(refused);
  return RegularFile{std::move(fd), static_cast<std::uint64_t>(st.st_size)};
}

FileRefusalKind refusal_kind(const std::error_code& ec) {
  const bool missing = ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
  return missing ? FileRefusalKind::NotFound : FileRefusalKind::Forbidden;
}

std::error_code read_some(int fd, unsigned char* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return {};
    }
    if (errno != EINTR) return errno_code(errno);
  }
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
