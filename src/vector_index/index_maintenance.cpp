// Purging files that are no longer documents, removing one file, recording the indexed folder.
#include "common/text.h"
#include "doc_types/document_kind.h"
#include "vector_index/vector_index.h"

namespace vector_index {
namespace {

using error::AppResult;

// Opens no transaction of its own, so a caller begins one first and commits after; an error return
// leaves that transaction uncommitted.
AppResult<error::Unit> delete_file_rows(sql::Connection& conn, const std::string& path_text) {
  if (auto r = conn.run_cached("DELETE FROM file_chunks WHERE file_path = ?1", path_text); !r) return r;
  return conn.run_cached("DELETE FROM file_meta WHERE file_path = ?1", path_text);
}

}  // namespace

// Paths are collected first and deleted only after the SELECT has gone out of scope, so no read
// cursor is open on file_meta while its rows are removed. The predicate runs with conn_mutex_
// held, so a slow one delays the other methods that lock it.
AppResult<std::size_t> VectorIndex::purge_files(const std::function<bool(std::string_view)>& is_unsupported) {
  std::lock_guard lock(conn_mutex_);
  std::vector<std::string> doomed;
  {
    auto stmt = conn_.prepare("SELECT file_path FROM file_meta");
    if (!stmt) return error::err(std::move(stmt).error());
    for (;;) {
      auto row = stmt->step();
      if (!row) return error::err(std::move(row).error());
      if (!row.value()) break;
      auto path = stmt->column_text(0);
      // A row whose path reads as NULL is passed over, and the predicate never sees it.
      if (path && is_unsupported(*path)) doomed.push_back(std::move(*path));
    }
  }
  if (doomed.empty()) return std::size_t{0};
  auto tx = sql::Transaction::begin(conn_);
  if (!tx) return error::err(std::move(tx).error());
  for (const auto& path : doomed) {
    if (auto r = delete_file_rows(conn_, path); !r) return error::err(std::move(r).error());
  }
  if (auto r = tx->commit(); !r) return error::err(std::move(r).error());
  // Counts files found in file_meta, not the chunk rows deleted with them.
  return doomed.size();
}

AppResult<std::size_t> VectorIndex::purge_non_documents() {
  return purge_files([](std::string_view path) {
    return doc_types::document_kind(std::filesystem::path(path)) == doc_types::DocumentKind::Unsupported;
  });
}

AppResult<error::Unit> VectorIndex::remove_file(const std::filesystem::path& path) {
  std::lock_guard lock(conn_mutex_);
  // Both deletes in one transaction: a file never stays recorded as indexed without its chunks.
  auto tx = sql::Transaction::begin(conn_);
  if (!tx) return error::err(std::move(tx).error());
  // A path without rows is no error: the deletes match nothing.
  if (auto r = delete_file_rows(conn_, common::path_text(path)); !r) return r;
  return tx->commit();
}

AppResult<error::Unit> VectorIndex::set_indexed_root(std::string_view root) {
  std::lock_guard lock(conn_mutex_);
  // Relies on `key` being unique in index_meta for a new root to take the place of the old one.
  return conn_.run_cached("INSERT OR REPLACE INTO index_meta (key, value) VALUES ('indexed_root', ?1)", root);
}

}  // namespace vector_index
