// The index database's schema: tables, indexes, the full-text table and its triggers, and the
// migrations of older databases. Every statement is idempotent ("IF NOT EXISTS").
#pragma once

#include "error/app_error.h"
#include "vector_index/sqlite.h"

namespace vector_index::schema {

// index_meta; file_chunks with its three indexes; file_chunks_fts (FTS5, external content,
// trigram); file_meta (four columns) with its index.
error::AppResult<error::Unit> create_tables(sql::Connection& conn);

// Adds `stage` (default 'fulltext') and `text_source` (default '') to a file_meta that lacks them.
error::AppResult<error::Unit> migrate(sql::Connection& conn);

// fts_ai, fts_ad, fts_au: keep file_chunks_fts in step with file_chunks.
error::AppResult<error::Unit> create_triggers(sql::Connection& conn);

// Empties every table (the model changed), in one transaction.
error::AppResult<error::Unit> wipe(sql::Connection& conn);

}  // namespace vector_index::schema
