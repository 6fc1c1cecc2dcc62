/*
 * Holds the index database's SQL and runs it on a connection the caller supplies. Tables must
 * exist before the other steps: the migration alters file_meta, and the triggers attach to
 * file_chunks. From then on the triggers carry each chunk change into the full-text index, so
 * writers touch only file_chunks.
 */
#include "vector_index/schema.h"

namespace vector_index::schema {
namespace {

// An existing table is left as it is, so a column added to this text never reaches older
// databases; that takes a step in `migrate`. The full-text table stores no copy of the text: it
// reads columns back from file_chunks by id.
constexpr const char* kTables = R"sql(
CREATE TABLE IF NOT EXISTS index_meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS file_chunks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  file_path TEXT NOT NULL,
  chunk_index INTEGER NOT NULL,
  vector BLOB NOT NULL,
  content_hash TEXT NOT NULL,
  modified_at INTEGER NOT NULL,
  file_size INTEGER NOT NULL,
  indexed_at INTEGER NOT NULL,
  file_type TEXT,
  content_preview TEXT,
  chunk_text TEXT NOT NULL,
  UNIQUE(file_path, chunk_index)
);
CREATE INDEX IF NOT EXISTS idx_chunks_path ON file_chunks(file_path);
CREATE INDEX IF NOT EXISTS idx_chunks_hash ON file_chunks(content_hash);
CREATE INDEX IF NOT EXISTS idx_chunks_modified ON file_chunks(modified_at);
CREATE VIRTUAL TABLE IF NOT EXISTS file_chunks_fts USING fts5(
  file_path, chunk_text,
  content = 'file_chunks', content_rowid = 'id', tokenize = 'trigram'
);
CREATE TABLE IF NOT EXISTS file_meta (
  file_path TEXT PRIMARY KEY,
  content_hash TEXT NOT NULL,
  modified_at INTEGER NOT NULL,
  stage TEXT NOT NULL DEFAULT 'fulltext'
);
CREATE INDEX IF NOT EXISTS idx_file_meta_modified ON file_meta(modified_at);
)sql";

// The 'delete' command must be given the exact values that were indexed, because the
// external-content table keeps none of its own; other values would leave stale entries behind. An
// update therefore removes the old text before adding the new.
constexpr const char* kTriggers = R"sql(
CREATE TRIGGER IF NOT EXISTS fts_ai AFTER INSERT ON file_chunks BEGIN
  INSERT INTO file_chunks_fts(rowid, file_path, chunk_text)
  VALUES (new.id, new.file_path, new.chunk_text);
END;
CREATE TRIGGER IF NOT EXISTS fts_ad AFTER DELETE ON file_chunks BEGIN
  INSERT INTO file_chunks_fts(file_chunks_fts, rowid, file_path, chunk_text)
  VALUES ('delete', old.id, old.file_path, old.chunk_text);
END;
CREATE TRIGGER IF NOT EXISTS fts_au AFTER UPDATE ON file_chunks BEGIN
  INSERT INTO file_chunks_fts(file_chunks_fts, rowid, file_path, chunk_text)
  VALUES ('delete', old.id, old.file_path, old.chunk_text);
  INSERT INTO file_chunks_fts(rowid, file_path, chunk_text)
  VALUES (new.id, new.file_path, new.chunk_text);
END;
)sql";

// Rows go through file_chunks so that fts_ad removes their full-text entries; the external-content
// table is then emptied with its own command, which plain DELETE does not do.
constexpr const char* kWipe = R"sql(
DELETE FROM file_chunks;
INSERT INTO file_chunks_fts(file_chunks_fts) VALUES ('delete-all');
DELETE FROM file_meta;
DELETE FROM index_meta;
)sql";

// Only preparing is tried: a missing column fails the preparation.
error::AppResult<error::Unit> add_column_if_missing(sql::Connection& conn, const char* probe, const char* alter) {
  // Any other preparation error also leads to the ALTER, whose own failure is then what the caller
  // sees.
  if (conn.prepare(probe)) return error::Unit{};
  return conn.exec(alter);
}

}  // namespace

error::AppResult<error::Unit> create_tables(sql::Connection& conn) { return conn.exec(kTables); }

error::AppResult<error::Unit> migrate(sql::Connection& conn) {
  // SQLite accepts a new NOT NULL column only with a non-null default, which existing rows then
  // take.
  if (auto r = add_column_if_missing(conn, "SELECT stage FROM file_meta LIMIT 1",
                                     "ALTER TABLE file_meta ADD COLUMN stage TEXT NOT NULL DEFAULT 'fulltext';");
      !r) {
    return r;
  }
  return add_column_if_missing(conn, "SELECT text_source FROM file_meta LIMIT 1",
                               "ALTER TABLE file_meta ADD COLUMN text_source TEXT NOT NULL DEFAULT '';");
}

error::AppResult<error::Unit> create_triggers(sql::Connection& conn) { return conn.exec(kTriggers); }

error::AppResult<error::Unit> wipe(sql::Connection& conn) {
  // Without the transaction each DELETE would commit by itself, and a failure midway could leave
  // file_meta listing files whose chunks are gone.
  auto tx = sql::Transaction::begin(conn);
  if (!tx) return error::err(std::move(tx).error());
  if (auto r = conn.exec(kWipe); !r) return r;
  return tx->commit();
}

}  // namespace vector_index::schema
