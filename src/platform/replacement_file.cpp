#include "platform/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/errno_code.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = ".sorvanta-";
constexpr std::size_t kUniqueSize = 6;
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Creating a temporary and removing leftovers take turns in this process: a temporary is
// locked before another writer's clean-up can open it.
std::mutex& turns() {
  static std::mutex mutex;
  return mutex;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

fs::path folder_of(const fs::path& path) {
  const fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The regular file at `path`, if any; a link or nothing is fine, anything else is refused.
error::Result<std::optional<struct stat>, std::error_code> check_target(const fs::path& path) {
  if (path.native().find('\0') != std::string::npos) return error::err(errno_code(ENOENT));
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::optional<struct stat>{};
    return error::err(errno_code(errno));
  }
  if (S_ISLNK(st.st_mode)) return std::optional<struct stat>{};
  if (S_ISDIR(st.st_mode)) return error::err(errno_code(EISDIR));
  if (!S_ISREG(st.st_mode)) return error::err(make_error_code(FsErrc::not_regular_file));
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    return error::err(errno_code(errno));
  }
  return std::optional<struct stat>{st};
}

std::string unique_part() {
  unsigned char bytes[kUniqueSize] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::string out;
  for (const unsigned char b : bytes) out.push_back(kLetters[b % kLetters.size()]);
  return out;
}

// `.{name}.sorvanta-`, the name cut so that the whole stays within NAME_MAX.
std::string temporary_prefix(const fs::path& path) {
  std::string name = path.filename().string();
  const std::size_t room = NAME_MAX - 1 - kMarker.size() - kUniqueSize;
  if (name.size() > room) name.resize(room);
  return "." + name + std::string(kMarker);
}

// Removes the leftover `name` of `dir` when it is a regular file no writer holds.
void remove_if_left_over(int dir, const char* name) {
  const UniqueFd fd(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return;
  struct stat held {};
  if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) return;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;  // being written
  struct stat named {};
  if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(held, named)) return;
  ::unlinkat(dir, name, 0);
}

void remove_leftovers_unlocked(const fs::path& folder) {
  const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return;
  const int listed = ::dup(dir.get());
  if (listed < 0) return;
  DIR* stream = ::fdopendir(listed);
  if (stream == nullptr) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(stream)) {
    if (is_replacement_temporary(entry->d_name)) remove_if_left_over(dir.get(), entry->d_name);
  }
  ::closedir(stream);
}

}  // namespace

bool is_replacement_temporary(const std::string& name) {
  if (name.size() < 2 + kMarker.size() + kUniqueSize || name.front() != '.') return false;
  const std::size_t marker = name.size() - kUniqueSize - kMarker.size();
  if (name.compare(marker, kMarker.size(), kMarker) != 0) return false;
  return name.find_first_not_of(kLetters, marker + kMarker.size()) == std::string::npos;
}

void remove_leftovers(const fs::path& folder) {
  const std::lock_guard lock(turns());
  remove_leftovers_unlocked(folder);
}

ReplacementFile::ReplacementFile(fs::path path, fs::path temporary, UniqueFd fd, std::optional<struct stat> replaced)
    : path_(std::move(path)), temporary_path_(std::move(temporary)), fd_(std::move(fd)), replaced_(replaced) {
  ::fstat(fd_.get(), &temporary_);
}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::discard() {
  if (done_ || !fd_.valid()) return;
  done_ = true;
  // Only the file this writer made goes, never one put at its name since.
  struct stat named {};
  if (::lstat(temporary_path_.c_str(), &named) == 0 && same_file(named, temporary_)) ::unlink(temporary_path_.c_str());
}

error::Result<ReplacementFile, std::error_code> ReplacementFile::create(const fs::path& path) {
  auto replaced = check_target(path);
  if (!replaced) return error::err(replaced.error());
  const fs::path folder = folder_of(path);
  const std::string prefix = temporary_prefix(path);
  const std::lock_guard lock(turns());
  remove_leftovers_unlocked(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path temporary = folder / (prefix + unique_part());
    UniqueFd fd(::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return error::err(errno_code(errno));
    }
    ReplacementFile file(path, temporary, std::move(fd), replaced.value());
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) return error::err(errno_code(errno));
    if (replaced.value() && ::fchmod(file.fd(), replaced.value()->st_mode & 07777) != 0) {
      return error::err(errno_code(errno));
    }
    return file;
  }
  return error::err(errno_code(EEXIST));
}

std::error_code ReplacementFile::commit() {
  if (::fsync(fd_.get()) != 0) return errno_code(errno);
  if (::rename(temporary_path_.c_str(), path_.c_str()) != 0) return errno_code(errno);
  done_ = true;
  const UniqueFd folder(::open(folder_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
  return {};
}

}  // namespace platform
