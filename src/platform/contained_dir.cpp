/*
 * Walks down from an opened root one name at a time, making missing folders on the way and ending
 * with a descriptor of the deepest one. Each step works from the descriptor the step before
 * produced, so the path of the root is resolved only once, when it is opened.
 */
#include "platform/contained_dir.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::error_code last_errno() { return {errno, std::generic_category()}; }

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
  // EEXIST is fine: someone else made the name after kind_at looked, and the open below still
  // decides whether it is a folder.
  if (kind.value() == 0 && ::mkdirat(folder, name.c_str(), 0777) != 0 && errno != EEXIST) {
    return error::err(last_errno());
  }
  if (kind.value() == S_IFLNK) return error::err(std::make_error_code(std::errc::too_many_symbolic_link_levels));
  if (kind.value() != 0 && kind.value() != S_IFDIR) return error::err(std::make_error_code(std::errc::not_a_directory));
  // The name may have changed since kind_at looked, so the flags repeat its checks at the moment
  // of opening.
  UniqueFd next(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!next.valid()) return error::err(last_errno());
  return next;
}

}  // namespace

error::Result<ContainedDir, std::error_code> ContainedDir::open(const std::filesystem::path& root) {
  UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return error::err(last_errno());
  return ContainedDir(std::move(fd), root);
}

error::Result<UniqueFd, std::error_code> ContainedDir::make_folders(const std::vector<std::string>& parts) const {
  // Starts from a duplicate, so that root_ stays open for later calls; with no parts the duplicate
  // itself is the result.
  UniqueFd current(::fcntl(root_.get(), F_DUPFD_CLOEXEC, 0));
  if (!current.valid()) return error::err(last_errno());
  for (const auto& part : parts) {
    auto next = step_into(current.get(), part);
    if (!next) return error::err(next.error());
    current = std::move(next).value();
  }
  return current;
}

}  // namespace platform
