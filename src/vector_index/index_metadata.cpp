// The PDF metadata stage and the files marked done without text.
#include "services/hashing.h"
#include "common/text.h"
#include "vector_index/chars.h"
#include "vector_index/file_stamp.h"
#include "vector_index/pooling.h"
#include "vector_index/stored_state.h"
#include "vector_index/vector_blob.h"
#include "vector_index/vector_index.h"

namespace vector_index {
namespace {

using error::AppResult;

// One item's row values, gathered before the transaction opens so that the write loop deals with
// the database alone.
struct MetaWork {
  std::string file_path;
  std::string content_hash;
  std::string search_text;
  std::string content_preview;
  std::uint64_t modified_at = 0;
  std::uint64_t file_size = 0;
};

// Items whose stored row has another time than the file (or none), with a non-blank text.
std::vector<MetaWork> select_metadata_work(const std::vector<MetadataItem>& items, const StoredState& state,
                                           platform::FileSystem& files) {
  std::vector<MetaWork> works;
  for (const auto& item : items) {
    const auto stamp = stamp_of(item.path, files);
    // A file whose stamp cannot be read is skipped, as there is no time to record for it.
    if (!stamp) continue;
    std::string path_text = common::path_text(item.path);
    // The stage is not looked at, only the time. A file stored as 'fulltext' with time 100 is left
    // alone while its stamp says 100; once it says 101 the file is selected and falls back to the
    // metadata stage.
    if (auto stored = state.find(path_text);
        stored != state.end() && stored->second.modified_at == stamp->modified_at) {
      continue;
    }
    if (chars::is_blank(item.search_text)) continue;
    // Only valid UTF-8 is stored, as in index_files.cpp.
    std::string text = common::lossy_utf8(item.search_text);
    // A copy of its own, made before `text` is moved into the work item.
    std::string preview(chars::prefix(text, kPreviewChars));
    // The hash covers the text as given, before invalid bytes are replaced.
    works.push_back({std::move(path_text), commands::sha256_hex(item.search_text), std::move(text), std::move(preview),
                     stamp->modified_at, stamp->size});
  }
  return works;
}

// Clears every chunk of the file, full-text ones included, and leaves a single row with
// chunk_index -1. That index keeps it apart from full-text chunks, which start at 0: get_file_text
// does not read it and mark_files_indexed does not delete it. The zero vector fills the vector
// column, as this stage computes no embedding. Needs an open transaction, since it runs three
// statements.
AppResult<error::Unit> write_metadata_row(sql::Connection& conn, const MetaWork& work,
                                          const std::vector<std::uint8_t>& zero_vector, std::int64_t indexed_at) {
  if (auto r = conn.run_cached("DELETE FROM file_chunks WHERE file_path = ?1", work.file_path); !r) return r;
  if (auto r = conn.run_cached("INSERT OR REPLACE INTO file_meta (file_path, content_hash, modified_at, stage) VALUES "
                               "(?1, ?2, ?3, 'metadata')",
                               work.file_path, work.content_hash, work.modified_at);
      !r) {
    return r;
  }
  return conn.run_cached(
      "INSERT OR REPLACE INTO file_chunks (file_path, chunk_index, vector, content_hash, modified_at, file_size, "
      "indexed_at, file_type, content_preview, chunk_text) VALUES (?1, -1, ?2, ?3, ?4, ?5, ?6, 'pdf', ?7, ?8)",
      work.file_path, zero_vector, work.content_hash, work.modified_at, work.file_size, indexed_at,
      work.content_preview, work.search_text);
}

}  // namespace

// The stored state is read under the same lock as the writes, so no other holder of conn_mutex_
// can change a row between the selection and its update. Skipped items appear in neither of the
// returned counts.
AppResult<BatchCount> VectorIndex::index_pdf_metadata_batch(const std::vector<MetadataItem>& items) {
  const auto now = unix_now();
  if (!now) return error::err(now.error());
  std::lock_guard lock(conn_mutex_);
  auto state = read_stored_state(conn_);
  if (!state) return error::err(std::move(state).error());
  const auto works = select_metadata_work(items, state.value(), *files_);
  if (works.empty()) return BatchCount{0, 0};
  const std::vector<float> zeros(kVectorDim, 0.0f);
  const auto zero_vector = vector_to_blob(zeros, use_int8_);

  auto tx = sql::Transaction::begin(conn_);
  if (!tx) return error::err(std::move(tx).error());
  // Counting from 1 puts the intermediate commit after kCommitEvery written rows instead of after
  // the first. Groups already committed stay in the index when a later row fails.
  for (std::size_t n = 1; n <= works.size(); ++n) {
    if (auto r = write_metadata_row(conn_, works[n - 1], zero_vector, now.value()); !r)
      return error::err(std::move(r).error());
    if (n % kCommitEvery == 0) {
      if (auto r = tx->commit_and_continue(); !r) return error::err(std::move(r).error());
    }
  }
  if (auto r = tx->commit(); !r) return error::err(std::move(r).error());
  return BatchCount{works.size(), works.size()};
}

// Drops the items whose metadata yields no search text and hands the rest to the other overload,
// which takes the lock.
AppResult<BatchCount> VectorIndex::index_pdf_metadata_batch(
    const std::vector<std::pair<std::filesystem::path, pdf_meta::PdfMetadata>>& items) {
  std::vector<MetadataItem> texts;
  for (const auto& [path, meta] : items) {
    if (auto text = meta.to_search_text()) texts.push_back({path, std::move(*text)});
  }
  return index_pdf_metadata_batch(texts);
}

// Records files as finished without storing text for them. The 'fulltext' stage keeps
// filter_files_needing_fulltext from returning a file while its recorded time still matches. The
// whole list is one transaction, so an error on one path commits none of them.
AppResult<error::Unit> VectorIndex::mark_files_indexed(const std::vector<std::filesystem::path>& paths) {
  const auto now = unix_now();
  if (!now) return error::err(now.error());
  std::lock_guard lock(conn_mutex_);
  const std::string empty_digest = commands::sha256_hex("");
  auto tx = sql::Transaction::begin(conn_);
  if (!tx) return error::err(std::move(tx).error());
  for (const auto& path : paths) {
    const auto stamp = stamp_of(path, *files_);
    const std::uint64_t modified_at = stamp ? stamp->modified_at : static_cast<std::uint64_t>(now.value());
    const std::string path_text = common::path_text(path);
    // The row at chunk_index -1 is spared, so text found by the metadata stage stays in the index.
    if (auto r = conn_.run_cached("DELETE FROM file_chunks WHERE file_path = ?1 AND chunk_index >= 0", path_text); !r) {
      return r;
    }
    if (auto r = conn_.run_cached("INSERT OR REPLACE INTO file_meta (file_path, content_hash, modified_at, stage) "
                                  "VALUES (?1, ?2, ?3, 'fulltext')",
                                  path_text, empty_digest, modified_at);
        !r) {
      return r;
    }
  }
  return tx->commit();
}

}  // namespace vector_index
