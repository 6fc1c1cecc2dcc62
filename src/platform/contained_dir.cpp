#include "platform/contained_dir.h"

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::error_code last_errno() { return {errno, std::generic_category()}; }

std::string random_temp_name() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".sorvanta-extract-";
  for (int i = 0; i < 12; ++i) name += kChars[rng() % (sizeof(kChars) - 1)];
  return name;
}

// The kind of `name` in `folder` without following it; 0 when nothing is there.
error::Result<mode_t, std::error_code> kind_at(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return st.st_mode & S_IFMT;
  if (errno == ENOENT) return mode_t{0};
  return error::err(last_errno());
}

// Opens the folder `name` in `folder`, creating it when missing.
error::Result<UniqueFd, std::error_code> step_into(int folder, const std::string& name) {
  auto kind = kind_at(folder, name);
  if (!kind) return error::err(kind.error());
  if (kind.value() == 0 && ::mkdirat(folder, name.c_str(), 0777) != 0 && errno != EEXIST) {
    return error::err(last_errno());
  }
  if (kind.value() == S_IFLNK) return error::err(std::make_error_code(std::errc::too_many_symbolic_link_levels));
  if (kind.value() != 0 && kind.value() != S_IFDIR) return error::err(std::make_error_code(std::errc::not_a_directory));
  UniqueFd next(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!next.valid()) return error::err(last_errno());
  return next;
}

}  // namespace

PendingFile::PendingFile(int folder, UniqueFd fd, std::string temp_name)
    : folder_(::fcntl(folder, F_DUPFD_CLOEXEC, 0)), fd_(std::move(fd)), temp_name_(std::move(temp_name)) {}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(std::move(other.fd_)), temp_name_(std::move(other.temp_name_)) {
  other.temp_name_.clear();
}

PendingFile::~PendingFile() {
  if (!temp_name_.empty() && folder_.valid()) ::unlinkat(folder_.get(), temp_name_.c_str(), 0);
}

error::Result<ContainedDir, std::error_code> ContainedDir::open(const std::filesystem::path& root) {
  UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return error::err(last_errno());
  return ContainedDir(std::move(fd), root);
}

error::Result<UniqueFd, std::error_code> ContainedDir::make_folders(const std::vector<std::string>& parts) const {
  UniqueFd current(::fcntl(root_.get(), F_DUPFD_CLOEXEC, 0));
  if (!current.valid()) return error::err(last_errno());
  for (const auto& part : parts) {
    auto next = step_into(current.get(), part);
    if (!next) return error::err(next.error());
    current = std::move(next).value();
  }
  return current;
}

error::Result<PendingFile, std::error_code> ContainedDir::create_pending(int folder) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = random_temp_name();
    UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.valid()) return PendingFile(folder, std::move(fd), std::move(name));
    if (errno != EEXIST) return error::err(last_errno());
  }
  return error::err(std::make_error_code(std::errc::file_exists));
}

std::error_code ContainedDir::commit(PendingFile& file, const std::string& name) {
  const int folder = file.folder_.get();
  auto kind = kind_at(folder, name);
  if (!kind) return kind.error();
  if (kind.value() == S_IFLNK) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
  int rc = 0;
  if (kind.value() == S_IFREG) {
    rc = ::renameat(folder, file.temp_name_.c_str(), folder, name.c_str());
  } else {
    rc = ::renameat2(folder, file.temp_name_.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
  }
  if (rc != 0) return last_errno();
  file.temp_name_.clear();
  return {};
}

}  // namespace platform
