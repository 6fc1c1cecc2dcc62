#include "updater/staged_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace updater {
namespace {

std::string system_error(std::string_view what, const std::filesystem::path& path) {
  return fmt::format("{} {}: {}", what, path.string(), std::strerror(errno));
}

error::Result<error::Unit, std::string> sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return error::err(system_error("cannot open the folder", folder));
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return error::err(system_error("cannot flush the folder", folder));
  return error::Unit{};
}

}  // namespace

error::Result<StagedProgram, std::string> StagedProgram::beside(const std::filesystem::path& target) {
  const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  std::string pattern = (folder / fmt::format(".{}.update-XXXXXX", target.filename().string())).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return error::err(system_error("cannot create a temporary file in", folder));
  return StagedProgram(fd, pattern, target);
}

StagedProgram::StagedProgram(int fd, std::filesystem::path path, std::filesystem::path target)
    : fd_(fd), path_(std::move(path)), target_(std::move(target)) {}

StagedProgram::StagedProgram(StagedProgram&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), target_(std::move(other.target_)) {
  other.fd_ = -1;
  other.path_.clear();
}

StagedProgram::~StagedProgram() { discard(); }

void StagedProgram::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

error::Result<error::Unit, std::string> StagedProgram::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error::err(system_error("cannot write", path_));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return error::Unit{};
}

error::Result<error::Unit, std::string> StagedProgram::install() {
  struct stat old {};
  const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0755;
  if (::fchmod(fd_, mode) != 0) return error::err(system_error("cannot set the permissions of", path_));
  if (::fsync(fd_) != 0) return error::err(system_error("cannot flush", path_));
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return error::err(system_error("cannot close", path_));
  if (::rename(path_.c_str(), target_.c_str()) != 0) return error::err(system_error("cannot replace", target_));
  path_.clear();
  const auto folder = target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
  return sync_folder(folder);
}

}  // namespace updater
