/*
 * Keeps one text file on disk, replacing it whole so that a reader finds either the old or the new
 * content. Access is guarded twice: by a mutex shared by every store on the same path in this
 * process, then by a lock obtained from the callback given at construction. A save takes both,
 * writes a temporary file beside the target, flushes it, and renames it into place. A damaged file
 * can be moved to a free ".bad" name instead of being overwritten.
 */
#include "common/json_file_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

#include <fmt/format.h>

namespace common {
namespace fs = std::filesystem;

namespace {

std::string errno_text(int error) { return std::system_category().message(error); }

// One mutex per file for the whole process, by the file's absolute path.
std::shared_ptr<std::mutex> lock_for(const fs::path& path) {
  static std::mutex locks_mutex;
  static std::map<std::string, std::shared_ptr<std::mutex>> locks;
  std::error_code ec;
  fs::path key = fs::absolute(path, ec);
  if (ec) key = path;
  std::lock_guard guard(locks_mutex);
  // Normalising makes "a/../x.json" and "x.json" share one mutex. The map keeps its own reference,
  // so a mutex lives on after the last store using it is gone.
  auto& lock = locks[key.lexically_normal().string()];
  if (!lock) lock = std::make_shared<std::mutex>();
  return lock;
}

bool is_missing(const fs::path& path) {
  struct stat st {};
  // Looks at the name itself, so a dangling link counts as present. Failures such as a denied
  // permission also count as present, and `lock` then goes on to take the outer lock.
  return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    // An interrupted write moved nothing and is retried; a short write drops what was written and
    // continues with the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Renames unless something is at `to`; EEXIST then.
int rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without RENAME_NOREPLACE: a second name, then the first one goes.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// Makes a rename in `dir` durable.
void sync_folder(const fs::path& dir) {
  // A bare file name has an empty parent path, which stands for the current folder.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string SetAside::report(const fs::path& path) const {
  return fmt::format("damaged file {} set aside as {}: {}", path.string(), moved_to.string(), reason);
}

JsonFileStore::JsonFileStore(fs::path path, LockAcross lock_across, BeforeRename before_rename)
    : path_(std::move(path)),
      lock_across_(std::move(lock_across)),
      before_rename_(std::move(before_rename)),
      lock_(lock_for(path_)) {}

fs::path JsonFileStore::lock_path() const {
  // A separate file, because saving renames a new file over the data file: a lock held on the data
  // file would stay with the replaced one. The suffix is appended, so "x.json" gives
  // "x.json.lock".
  fs::path lock = path_;
  lock += ".lock";
  return lock;
}

error::Result<JsonFileStore::Held, std::string> JsonFileStore::lock(Access access) const {
  // The mutex comes first, so threads of this process queue here before any of them asks for the
  // outer lock. On an error return below, `held` releases it.
  Held held{std::unique_lock(*lock_), nullptr};
  // Reading a file that does not exist creates neither its folder nor a lock file; `across` stays
  // null.
  if (access == Access::Read && is_missing(path_)) return held;
  if (const fs::path dir = path_.parent_path(); !dir.empty()) {
    std::error_code ignored;
    fs::create_directories(dir, ignored);
  }
  auto across = lock_across_(lock_path());
  if (!across) return error::err(std::move(across).error());
  held.across = std::move(across).value();
  return held;
}

error::Result<StoredText, std::string> JsonFileStore::read_text() const {
  // O_NONBLOCK keeps the open from hanging when the path is a FIFO without a writer.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A missing file is no error: it gives a default StoredText, whereas an empty file gives one
    // built from an empty string.
    if (errno == ENOENT) return StoredText{};
    return error::err(fmt::format("cannot read {}: {}", path_.string(), errno_text(errno)));
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which may change errno.
      const int error = errno;
      ::close(fd);
      return error::err(fmt::format("cannot read {}: {}", path_.string(), errno_text(error)));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return StoredText{std::move(text)};
}

error::Result<SetAside, std::string> JsonFileStore::set_aside(std::string reason) const {
  constexpr int kTries = 1000;
  for (int n = 1; n <= kTries; ++n) {
    fs::path target = path_;
    // Tries ".bad", then ".bad.2" up to ".bad.1000". Only a taken name leads to the next try;
    // other errors end the search.
    target += n == 1 ? std::string(".bad") : fmt::format(".bad.{}", n);
    const int error = rename_no_replace(path_, target);
    if (error == 0) return SetAside{std::move(target), std::move(reason)};
    if (error != EEXIST) {
      return error::err(fmt::format("cannot set aside damaged file {}: {}", path_.string(), errno_text(error)));
    }
  }
  return error::err(fmt::format("cannot set aside damaged file {}: every .bad name is taken", path_.string()));
}

error::Result<error::Unit, std::string> JsonFileStore::save_text(std::string_view text) const {
  // Held until the return, so it covers the whole save. The mutex is not recursive: a caller
  // already holding the lock must use `save_text_locked`, or it would deadlock.
  auto held = lock(Access::Write);
  if (!held) return error::err(std::move(held).error());
  return save_text_locked(text);
}

error::Result<error::Unit, std::string> JsonFileStore::save_text_locked(std::string_view text) const {
  const fs::path dir = path_.parent_path();  // made by `lock`
  // In the target's own folder, since rename cannot cross file systems.
  std::string temporary = (dir / ("." + path_.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return error::err(fmt::format("cannot write {}: {}", path_.string(), errno_text(errno)));
  // The content must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  const bool written = write_all(fd, text) && ::fsync(fd) == 0;
  const int write_error = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temporary.c_str());
    return error::err(fmt::format("cannot write {}: {}", path_.string(), errno_text(write_error)));
  }
  // Runs once the content is flushed and closed, while the target still has its old content.
  if (before_rename_) before_rename_(temporary);
  if (::rename(temporary.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return error::err(fmt::format("cannot write {}: {}", path_.string(), errno_text(error)));
  }
  // Best effort: the new file is already in place, so a failure here does not fail the save.
  sync_folder(dir);
  return error::Unit{};
}

}  // namespace common
