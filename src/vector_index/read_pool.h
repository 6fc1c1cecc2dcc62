// The read-only connections of one index database: the searches' own connection and the
// extra ones that scan rowid ranges of a table side by side. Each is memory-mapped, so rows
// are read in place rather than copied out of the file.
// Threads: the owner serialises calls (the index's read-only connection lock); a parallel scan
// gives each of its tasks one connection of its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

#include "error/app_error.h"
#include "vector_index/sqlite.h"

namespace vector_index {

// Opens `db_path` read-only (READONLY alone) with a 5 s busy timeout, the whole file
// memory-mapped (whole_file_map.h; as much as SQLite allows where that VFS is missing), LIKE answered by `like_matches`
// and FTS5's `matched_terms` (top_ranked.h) added. A failing pragma or function is ignored.
error::AppResult<sql::Connection> open_reader(const std::filesystem::path& db_path);

class ReadPool {
 public:
  explicit ReadPool(std::filesystem::path db_path) : db_path_(std::move(db_path)) {}

  // `count` connections, opened on first need and kept; fewer when one fails to open.
  std::span<sql::Connection> connections(std::size_t count);

  // Watches the statements of the connections open now and of those opened later.
  void observe_statements(const sql::Connection::StatementObserver& observer);

 private:
  std::filesystem::path db_path_;
  std::vector<sql::Connection> connections_;
  sql::Connection::StatementObserver observer_;
};

}  // namespace vector_index
