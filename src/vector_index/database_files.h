// The files of one index database on disk: the names SQLite uses for it, the refusal of names
// that something else than a regular file has taken, and setting a damaged database aside.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace vector_index {

// The database file and the companions SQLite keeps beside it ("-wal", "-shm", "-journal").
std::vector<std::filesystem::path> database_names(const std::filesystem::path& db_path);

// Fails with "{path} is a link or not a regular file" when one of the database's names is
// taken by a link, folder, FIFO, device or socket: SQLite would follow it, or wait on it. The
// names' status is read through `files`.
error::AppResult<error::Unit> refuse_taken_names(const std::filesystem::path& db_path, platform::FileSystem& files);

// How far `set_aside_if_damaged` reads: the schema only (cheap, before every open), or every
// page as well (`PRAGMA quick_check`, reads the whole file: after an open failed).
enum class Check { Schema, Pages };

// When the file at `db_path` is not an SQLite database or is corrupt (SQLITE_NOTADB or
// SQLITE_CORRUPT while reading what `check` names, or a page check that does not answer "ok"),
// moves it aside with its companions, as `<name>.bad` (`<name>.bad.2`, … when taken) with each
// companion's suffix after that, and answers where it went. Nothing when there is no file, its
// names are taken (see `refuse_taken_names`) or it reads as a database. Fails when it cannot be
// moved. A database another connection holds busy for longer than two seconds reads as sound.
error::AppResult<std::optional<std::filesystem::path>> set_aside_if_damaged(const std::filesystem::path& db_path,
                                                                            Check check, platform::FileSystem& files);

}  // namespace vector_index
