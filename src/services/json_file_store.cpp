/*
 * Guards, reads and replaces one file per store. An access first calls lock, which takes the
 * process-wide mutex and then the lock file, and keeps the returned Held alive while the `_locked`
 * helpers work. Writes go through replace_whole, and damaged files are renamed by set_aside.
 * Failures come back as text ready to show, built where they happen.
 */
#include "services/json_file_store.h"

#include <map>

#include <fmt/format.h>

#include "services/make_folders.h"
#include "platform/bounded_read.h"
#include "platform/file_ops.h"

namespace commands {
namespace fs = std::filesystem;

namespace {

// One mutex per file for the whole process, by the file's absolute path.
std::shared_ptr<std::mutex> lock_for(const fs::path& path) {
  static std::mutex locks_mutex;
  static std::map<std::string, std::shared_ptr<std::mutex>> locks;
  std::error_code ec;
  // Made absolute and normalised so that "a/./b" and "a/b" share one mutex. Symbolic links are not
  // resolved, so two links to one file get separate mutexes.
  fs::path key = fs::absolute(path, ec);
  if (ec) key = path;
  std::lock_guard guard(locks_mutex);
  auto& lock = locks[key.lexically_normal().string()];
  // Entries are never removed, so a store made later for the same path finds the same mutex.
  if (!lock) lock = std::make_shared<std::mutex>();
  return lock;
}

// A parent that is a plain file also means that the file cannot exist.
bool is_missing(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// A lock file that cannot be made where the program may not write.
bool cannot_make_here(const std::error_code& ec) {
  return ec == std::errc::permission_denied || ec == std::errc::read_only_file_system;
}

bool is_busy(const std::error_code& ec) { return ec == std::errc::operation_would_block; }

// Replaces `path` whole with `text`: written beside it, flushed, renamed over it.
std::error_code replace_whole(platform::FileSystem& files, const fs::path& path, std::string_view text) {
  auto file = files.create_replacement(path);
  if (!file) return file.error();
  // Returning before the commit leaves the old file in place.
  if (auto ec = file->write(text)) return ec;
  return files.commit_replacement(file.value());
}

}  // namespace

std::string SetAside::report(const fs::path& path) const {
  return fmt::format("damaged file {} set aside as {}: {}", path.string(), moved_to.string(), reason);
}

// The mutex is looked up with the member path_, since the parameter has been moved from by then;
// this relies on path_ being declared before lock_.
JsonFileStore::JsonFileStore(platform::FileSystem& files, fs::path path, std::string name)
    : files_(files), path_(std::move(path)), name_(std::move(name)), lock_(lock_for(path_)) {}

fs::path JsonFileStore::lock_path() const {
  fs::path lock = path_;
  lock += ".lock";
  return lock;
}

std::string JsonFileStore::lock_failure(const std::error_code& ec) const {
  if (is_busy(ec)) return fmt::format("{} is busy; try again later ({} is locked)", name_, lock_path().string());
  return fmt::format("cannot lock {}: {}", lock_path().string(), ec.message());
}

error::Result<JsonFileStore::Held, std::string> JsonFileStore::lock(Access access) const {
  // Threads of this process queue here first, so one at a time goes for the lock file. Held's
  // members are destroyed in reverse order, which releases the lock file before the mutex.
  Held held{std::unique_lock(*lock_), std::nullopt};
  if (access == Access::Read) {
    auto st = files_.status(path_, false);
    // Returns before the folder step, so merely reading a missing file creates nothing on disk.
    if (!st && is_missing(st.error())) return held;
  }
  // The lock file sits beside the data file, so the folder must exist first. A bare file name has
  // an empty parent and needs none.
  if (const fs::path dir = path_.parent_path(); !dir.empty()) {
    if (auto ec = make_folders(dir, files_)) {
      return error::err(fmt::format("cannot create folder {}: {}", dir.string(), ec.message()));
    }
  }
  auto across = files_.lock_file(lock_path(), platform::lock_deadline());
  // Reads alone may go on; a writer without this lock could overwrite a change another program has
  // just saved.
  if (!across && access == Access::Read && cannot_make_here(across.error())) return held;
  if (!across) return error::err(lock_failure(across.error()));
  held.across = std::move(across).value();
  return held;
}

error::Result<StoredText, std::string> JsonFileStore::read_text() const {
  auto file = files_.open_regular(path_);
  if (!file && file.error() == std::errc::no_such_file_or_directory) return StoredText{};
  std::string text;
  std::error_code ec = file ? std::error_code{} : file.error();
  if (!ec) {
    ec = file->read_to_end([&](const unsigned char* data, std::size_t size) {
      text.append(reinterpret_cast<const char*>(data), size);
      return std::error_code{};
    });
  }
  if (ec) return error::err(fmt::format("cannot read {}: {}", path_.string(), ec.message()));
  return StoredText{std::move(text)};
}

error::Result<SetAside, std::string> JsonFileStore::set_aside(std::string reason) const {
  constexpr int kTries = 1000;
  for (int n = 1; n <= kTries; ++n) {
    fs::path target = path_;
    // Tries ".bad", then ".bad.2" up to ".bad.1000".
    target += n == 1 ? std::string(".bad") : fmt::format(".bad.{}", n);
    const std::error_code ec = files_.rename_no_replace(path_, target);
    if (!ec) return SetAside{std::move(target), std::move(reason)};
    // Only a taken name is worth another try; other errors end the search at once.
    if (ec != std::errc::file_exists) {
      return error::err(fmt::format("cannot set aside damaged file {}: {}", path_.string(), ec.message()));
    }
  }
  return error::err(fmt::format("cannot set aside damaged file {}: every .bad name is taken", path_.string()));
}

error::Result<error::Unit, std::string> JsonFileStore::save_text(std::string_view text) const {
  // `held` must live until the save returns, as its destructor releases both locks.
  auto held = lock(Access::Write);
  if (!held) return error::err(std::move(held).error());
  return save_text_locked(text);
}

// The caller must already hold the write lock. Locking here would hang update_if, whose mutex is
// not recursive.
error::Result<error::Unit, std::string> JsonFileStore::save_text_locked(std::string_view text) const {
  if (auto ec = replace_whole(files_, path_, text)) {
    return error::err(fmt::format("cannot write {}: {}", path_.string(), ec.message()));
  }
  return error::Unit{};
}

}  // namespace commands
