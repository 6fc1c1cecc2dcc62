/*
 * Sets a damaged SQLite database aside under a free `.bad` name, along with its companion files.
 * `set_aside_if_damaged` probes the file through a read-only connection, then tries one name after
 * another until a rename succeeds. An empty result means that nothing was moved: the file is
 * absent, its names were refused or no damage was found.
 */
#include "vector_index/database_files.h"

#include <sqlite3.h>

#include <array>

#include <fmt/format.h>

#include "platform/regular_file.h"
#include "vector_index/sqlite.h"
#include "platform/file_ops.h"

namespace vector_index {
namespace {

namespace fs = std::filesystem;
using error::AppError;

// SQLite's own suffixes for the write-ahead log, its shared-memory index and the rollback journal.
constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};
constexpr int kSetAsideTries = 1000;
constexpr int kProbeBusyTimeoutMs = 2000;

fs::path with_suffix(fs::path path, std::string_view suffix) {
  path += suffix;
  return path;
}

// Whether SQLite finds the file not a database, or corrupt, when it reads its schema and, for a
// thorough check, every page (`PRAGMA quick_check` answers "ok" for a sound file).
bool is_damaged(const fs::path& db_path, Check check) {
  auto conn = sql::Connection::open(db_path, SQLITE_OPEN_READONLY);
  // A file that cannot be opened is not taken for damaged, so it stays where it is.
  if (!conn) return false;
  conn->busy_timeout(kProbeBusyTimeoutMs);
  // SQLite reads the file lazily, so a file that is no database may open without error and fail
  // only at this first query. The kind of error then decides.
  if (!conn->single_count("SELECT COUNT(*) FROM sqlite_master")) return conn->last_error_is_damage();
  if (check == Check::Schema) return false;
  const auto verdict = conn->single_text("PRAGMA quick_check");
  if (!verdict) return conn->last_error_is_damage();
  return *verdict != "ok";
}

// Moves the database to `target` without replacing anything, then each companion it has.
std::error_code move_with_companions(const fs::path& db_path, const fs::path& target, platform::FileSystem& files) {
  // The database goes first: if the target is taken, nothing has moved yet and the caller can try
  // another name.
  if (auto ec = files.rename_no_replace(db_path, target)) return ec;
  for (const char* suffix : kCompanionSuffixes) {
    const auto companion = with_suffix(db_path, suffix);
    // A companion's failure is not passed on. The database has already moved, and a `file_exists`
    // from here would send the caller on to the next name for a file that is gone.
    if (files.status(companion, false)) (void)files.rename_no_replace(companion, with_suffix(target, suffix));
  }
  return {};
}

}  // namespace

std::vector<fs::path> database_names(const fs::path& db_path) {
  std::vector<fs::path> names{db_path};
  for (const char* suffix : kCompanionSuffixes) names.push_back(with_suffix(db_path, suffix));
  return names;
}

error::AppResult<error::Unit> refuse_taken_names(const fs::path& db_path, platform::FileSystem& files) {
  if (auto taken = platform::first_taken_name(database_names(db_path), files)) {
    return error::err(AppError::Other(*taken));
  }
  return error::Unit{};
}

error::AppResult<std::optional<fs::path>> set_aside_if_damaged(const fs::path& db_path, Check check,
                                                               platform::FileSystem& files) {
  // The order matters: the names are checked before SQLite opens anything, and an absent file is
  // not probed at all.
  if (!files.status(db_path, false) || !refuse_taken_names(db_path, files) || !is_damaged(db_path, check)) {
    return std::optional<fs::path>();
  }
  for (int n = 1; n <= kSetAsideTries; ++n) {
    // For `index.db` the names are `index.db.bad`, `index.db.bad.2` and so on. A log becomes
    // `index.db.bad-wal`, which still matches the moved database.
    const auto target = with_suffix(db_path, n == 1 ? std::string(".bad") : fmt::format(".bad.{}", n));
    const auto ec = move_with_companions(db_path, target, files);
    if (!ec) return std::optional<fs::path>(target);
    // Only a taken name is worth another try; an error such as a denied permission would come back
    // for the next name too.
    if (ec != std::errc::file_exists) {
      return error::err(AppError::Other(fmt::format("cannot set aside {}: {}", db_path.string(), ec.message())));
    }
  }
  return error::err(AppError::Other(fmt::format("cannot set aside {}: every .bad name is taken", db_path.string())));
}

}  // namespace vector_index
