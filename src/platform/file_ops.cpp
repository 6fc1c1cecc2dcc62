#include "platform/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errno_code.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::error_code last_errno() { return errno_code(errno); }

class FsCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "sorvanta-fs"; }
  std::string message(int value) const override {
    switch (static_cast<FsErrc>(value)) {
      case FsErrc::not_regular_file: return "not a regular file";
    }
    return "unknown file-system error";
  }
};

constexpr std::size_t kCopyBuffer = 1 << 20;

// Plain read/write, for file systems where copy_file_range does not apply.
std::error_code copy_by_reading(int in, int out) {
  std::vector<unsigned char> buffer(kCopyBuffer);
  for (;;) {
    std::size_t got = 0;
    if (auto ec = read_some(in, buffer.data(), buffer.size(), got)) return ec;
    if (got == 0) return {};
    std::size_t done = 0;
    while (done < got) {
      const ssize_t n = ::write(out, buffer.data() + done, got - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return last_errno();
      }
      done += static_cast<std::size_t>(n);
    }
  }
}

// In-kernel copy (reflinks where the file system has them), falling back to read/write.
std::error_code copy_contents(int in, int out, off_t size) {
  bool copied_any = false;
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (n > 0) {
      copied_any = true;
      continue;
    }
    if (n == 0) {
      // Files such as those of procfs report size 0 and copy nothing: read them instead.
      if (!copied_any && size == 0) return copy_by_reading(in, out);
      return {};
    }
    if (errno == EINTR) continue;
    const int e = errno;
    if (!copied_any && (e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == EPERM)) {
      return copy_by_reading(in, out);
    }
    return errno_code(e);
  }
}

// Claims `to` with an empty file or folder, then lets rename replace the placeholder.
std::error_code rename_over_placeholder(const fs::path& from, const fs::path& to, bool folder) {
  if (folder) {
    if (::mkdir(to.c_str(), 0700) != 0) return last_errno();
  } else {
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return last_errno();
    ::close(fd);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const auto ec = last_errno();
    folder ? ::rmdir(to.c_str()) : ::unlink(to.c_str());
    return ec;
  }
  return {};
}

}  // namespace

const std::error_category& fs_category() {
  static const FsCategory category;
  return category;
}

std::error_code make_error_code(FsErrc e) { return {static_cast<int>(e), fs_category()}; }

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

error::Result<OwnedFd, std::error_code> open_regular_for_reading(const fs::path& path) {
  OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return error::err(last_errno());
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return error::err(last_errno());
  if (S_ISDIR(st.st_mode)) return error::err(errno_code(EISDIR));
  if (!S_ISREG(st.st_mode)) return error::err(make_error_code(FsErrc::not_regular_file));
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::error_code read_some(int fd, unsigned char* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return {};
    }
    if (errno != EINTR) return last_errno();
  }
}

std::error_code rename_no_replace_fallback(const fs::path& from, const fs::path& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return last_errno();
  if (S_ISDIR(st.st_mode)) return rename_over_placeholder(from, to, true);
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) {
      const auto ec = last_errno();
      ::unlink(to.c_str());
      return ec;
    }
    return {};
  }
  const int e = errno;
  if (e != EPERM && e != EOPNOTSUPP && e != EMLINK) return errno_code(e);
  return rename_over_placeholder(from, to, false);
}

std::error_code FileSystem::rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int e = errno;
  // EINVAL is also a folder moved into itself; the fallback answers that the same way.
  if (e == EINVAL || e == ENOSYS || e == EOPNOTSUPP) return rename_no_replace_fallback(from, to);
  return errno_code(e);
}

std::error_code FileSystem::copy_file_new(const fs::path& from, const fs::path& to) {
  auto in = open_regular_for_reading(from);
  if (!in) return in.error();
  struct stat st {};
  if (::fstat(in->get(), &st) != 0) return last_errno();
  OwnedFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) return last_errno();
  std::error_code ec = copy_contents(in->get(), out.get(), st.st_size);
  if (!ec && ::fchmod(out.get(), st.st_mode & 07777) != 0) ec = last_errno();
  if (!ec && ::close(out.release()) != 0) ec = last_errno();
  if (ec) ::unlink(to.c_str());
  return ec;
}

std::error_code FileSystem::copy_symlink(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(from, ec);
  if (ec) return ec;
  if (::symlink(target.c_str(), to.c_str()) != 0) return last_errno();
  return {};
}

std::error_code FileSystem::make_dir(const fs::path& path) {
  if (::mkdir(path.c_str(), 0777) != 0) return last_errno();
  return {};
}

std::error_code FileSystem::remove_tree(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return last_errno();
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? std::error_code{} : last_errno();
  std::error_code ec;
  fs::remove_all(path, ec);
  return ec;
}

FileSystem& host_file_system() {
  static FileSystem fs;
  return fs;
}

}  // namespace platform
