#include "vector_index/read_pool.h"

#include <sqlite3.h>

#include <algorithm>

#include "vector_index/like_match.h"
#include "vector_index/top_ranked.h"
#include "vector_index/whole_file_map.h"

namespace vector_index {
namespace {

constexpr int kBusyTimeoutMs = 5000;
// Through the whole-file VFS any size maps the whole file; without it SQLite lowers it to the
// most its build maps (2 GiB in the usual builds).
constexpr const char* kMapWholeFile = "PRAGMA mmap_size = 1099511627776";

}  // namespace

error::AppResult<sql::Connection> open_reader(const std::filesystem::path& db_path) {
  auto conn = sql::Connection::open(db_path, SQLITE_OPEN_READONLY, whole_file_map_vfs());
  if (!conn) return conn;
  conn->busy_timeout(kBusyTimeoutMs);
  (void)conn->exec(kMapWholeFile);
  (void)conn->replace_like(like_matches);  // the built-in one answers alike, only slower
  (void)add_matched_terms(*conn);          // without it a ranked MATCH sorts every matched row
  return conn;
}

std::span<sql::Connection> ReadPool::connections(std::size_t count) {
  while (connections_.size() < count) {
    auto conn = open_reader(db_path_);
    if (!conn) break;
    if (observer_) conn->observe_statements(observer_);
    connections_.push_back(std::move(conn).value());
  }
  return std::span<sql::Connection>(connections_).first(std::min(count, connections_.size()));
}

void ReadPool::observe_statements(const sql::Connection::StatementObserver& observer) {
  observer_ = observer;
  for (auto& conn : connections_) conn.observe_statements(observer);
}

}  // namespace vector_index
