#include "platform/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bounded_read.h"
#include "platform/file_copy.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::error_code errno_code(int e) { return {e, std::generic_category()}; }
std::error_code last_errno() { return errno_code(errno); }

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

// A new file with a hidden temporary name in `folder`, for a copy to fill before it gets its name.
error::Result<OwnedFd, std::error_code> create_temporary(const fs::path& folder, fs::path& name) {
  std::string pattern = (folder.empty() ? fs::path(".") : folder) / ".sorvanta-copy-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return error::err(last_errno());
  name = pattern;
  return OwnedFd(fd);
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
  // Looked at through O_PATH first, which opens nothing: a FIFO or a device is never opened.
  OwnedFd where(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (where.get() < 0) return error::err(last_errno());
  struct stat st {};
  if (::fstat(where.get(), &st) != 0) return error::err(last_errno());
  if (S_ISDIR(st.st_mode)) return error::err(errno_code(EISDIR));
  if (!S_ISREG(st.st_mode)) return error::err(make_error_code(FsErrc::not_regular_file));
  if (auto ec = refuse_pseudo_file(where.get())) return error::err(ec);
  // That same file opened for reading. It waits only while another program gives up a lease
  // on it (a file server, a sync client), as any reader would.
  const std::string same = "/proc/self/fd/" + std::to_string(where.get());
  OwnedFd fd(::open(same.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return error::err(last_errno());
  return fd;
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
  // A taken name fails before anything is copied (and again, atomically, at the rename).
  struct stat existing {};
  if (::lstat(to.c_str(), &existing) == 0) return errno_code(EEXIST);
  // Filled under a temporary name and renamed once complete, mode set: a copy cut short
  // never leaves a partial file under the final name.
  fs::path temporary;
  auto out = create_temporary(to.parent_path(), temporary);
  if (!out) return out.error();
  std::error_code ec = copy_file_contents(in->get(), out->get(), st.st_size);
  if (!ec && ::fchmod(out->get(), st.st_mode & 07777) != 0) ec = last_errno();
  if (!ec && ::close(out->release()) != 0) ec = last_errno();
  if (!ec) ec = FileSystem::rename_no_replace(temporary, to);
  if (ec) ::unlink(temporary.c_str());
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

std::error_code FileSystem::remove_empty_folder(const fs::path& path) {
  return ::rmdir(path.c_str()) == 0 ? std::error_code{} : last_errno();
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
