// One indexed folder's database: its files, their text chunks with one embedding each, and a
// trigram full-text index over the chunk texts (SQLite, WAL). The handle is shared by reference
// counting (registry, build task, searches) and never copied; the last owner closes it.
//
// Threads: any. Writers lock the read-write connection for their whole run (so the writers
// of one index run one at a time); counts, stored text and searches lock the read-only
// connection and see the last committed state beside a running writer. No call takes both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/app_error.h"
#include "pdf_meta/pdf_metadata.h"
#include "platform/file_ops_fwd.h"
#include "vector_index/chunking.h"
#include "vector_index/embedder.h"
#include "vector_index/read_pool.h"
#include "vector_index/rowid_ranges.h"
#include "vector_index/search_result.h"
#include "vector_index/sqlite.h"
#include "vector_index/vector_blob.h"
#include "vector_index/vector_cache.h"

namespace vector_index {

inline constexpr std::string_view kModelVersion = "multilingual-e5-small-v3";
inline constexpr std::string_view kModelId = "multilingual-e5-small";
inline constexpr std::size_t kPreviewChars = 200;
inline constexpr std::size_t kEncodeGroup = 32;   // texts per encoder call
inline constexpr std::size_t kCommitEvery = 500;  // rows per transaction in large batches

// One file of `index_files_batch`: its path, its full extracted text and the label of the
// extraction that produced it ("plain", "zip_xml", "pdfkit").
struct IndexItem {
  std::filesystem::path path;
  std::string text;
  std::string text_source;
};

// One PDF of the metadata stage: its path and the search text of its metadata.
struct MetadataItem {
  std::filesystem::path path;
  std::string search_text;
};

struct IndexStats {
  std::uint64_t file_count = 0;   // distinct paths with chunk rows (metadata rows count)
  std::uint64_t chunk_count = 0;  // chunk rows
  std::optional<std::string> indexed_root;
};

// (files written, chunk rows written)
using BatchCount = std::pair<std::size_t, std::size_t>;

class VectorIndex {
 public:
  // Opens (or creates) the database at `db_path`: the shared engine first (nothing is created
  // on disk when that fails), then the read-write connection, WAL and the other pragmas, the
  // schema and its migrations, the full-text triggers, the read-only connection, the stored
  // vector format (a stored "int8" or "float32" wins over `use_int8`), the model-version wipe
  // and the metadata keys. Errors: the engine's, "{path} is a link or not a regular file" when
  // a name of the database is taken (database_files.h), the database's, or "Failed to open
  // read-only connection: {}". Prints the format and wipe notices to standard error. The
  // index keeps `files`, the seam of what it reads itself (the names of the database, the
  // tokenizer, the stamps of the files it indexes); SQLite and ONNX Runtime open the database
  // and the model on their own.
  static error::AppResult<std::shared_ptr<VectorIndex>> open(const std::filesystem::path& db_path,
                                                             const std::filesystem::path& model_path,
                                                             const std::filesystem::path& tokenizer_path, bool use_int8,
                                                             std::shared_ptr<platform::FileSystem> files);

  VectorIndex(const VectorIndex&) = delete;
  VectorIndex& operator=(const VectorIndex&) = delete;

  // The stored form of a vector (vector_blob.h) and the chunks of a text (chunking.h).
  static std::vector<std::uint8_t> vector_to_blob(std::span<const float> values, bool use_int8) {
    return vector_index::vector_to_blob(values, use_int8);
  }
  static std::vector<std::string> chunk_text(std::string_view text) { return vector_index::chunk_text(text); }

  bool use_int8() const { return use_int8_; }
  const SharedEmbedder& embedder() const { return embedder_; }
  // The engine's passage encoding (one vector per text, in order).
  error::AppResult<std::vector<Embedding>> encode_passage_batch(const std::vector<std::string>& texts) const;

  // Replaces the passage encoding used by the writers (tests plant failures, benchmarks time
  // it). Call before the index is shared between threads.
  using PassageEncoder = std::function<error::AppResult<std::vector<Embedding>>(const std::vector<std::string>&)>;
  void replace_passage_encoder(PassageEncoder encoder) { passage_encoder_ = std::move(encoder); }

  // Counts and the stored root on the read-only connection; failures read 0 and none.
  IndexStats get_stats() const;

  // ---- writers (read-write connection) ----

  // Indexes new and changed files. Per item, in order: the stored row has the file's time and
  // stage 'fulltext': skipped. Same time and stage 'metadata': the metadata row stays. A blank
  // text: skipped, stored rows kept. The stored hash equals the text's and the stage is
  // 'fulltext': only the time is updated (not counted). Otherwise the file is re-chunked.
  // Every distinct chunk text of the batch is encoded once, before anything is written; the
  // writes then go in one transaction (committed after the file that reaches each 500 rows),
  // so an encoder or database failure leaves every file with its old rows. Files whose status
  // cannot be read are left out. Errors: the clock's, the encoder's, the database's.
  error::AppResult<BatchCount> index_files_batch(const std::vector<IndexItem>& items);

  // The metadata stage of PDFs: every item whose stored row has another time than the file
  // (or none) gets all its chunk rows replaced by one row -1 with a zero vector, and stage
  // 'metadata'. Items with a blank search text are dropped. Returns (n, n).
  error::AppResult<BatchCount> index_pdf_metadata_batch(const std::vector<MetadataItem>& items);

  // The same for PDFs with their metadata: the search text is `PdfMetadata::to_search_text`
  // (none: the item is dropped).
  error::AppResult<BatchCount> index_pdf_metadata_batch(
      const std::vector<std::pair<std::filesystem::path, pdf_meta::PdfMetadata>>& items);

  // Files that yield no text: their text chunks go (a metadata row stays), and they are
  // recorded as 'fulltext' with the digest of empty input and the file's time (now when it
  // cannot be read).
  error::AppResult<error::Unit> mark_files_indexed(const std::vector<std::filesystem::path>& paths);

  // Removes every file recorded in `file_meta` for which `is_unsupported(path)` holds, with its
  // chunk rows, in one transaction; the number of files removed. None: 0, no transaction.
  error::AppResult<std::size_t> purge_files(const std::function<bool(std::string_view)>& is_unsupported);

  // `purge_files` of every path whose document kind (by its extension) is `Unsupported`.
  error::AppResult<std::size_t> purge_non_documents();

  // Removes the file's chunk rows and its file row, together.
  error::AppResult<error::Unit> remove_file(const std::filesystem::path& path);

  error::AppResult<error::Unit> set_indexed_root(std::string_view root);

  // ---- readers (read-only connection) ----

  // The paths, in input order, with no stored row, a stage other than 'fulltext', or another
  // time than the file's (0 when unreadable). A failing read selects every path.
  std::vector<std::filesystem::path> filter_files_needing_fulltext(
      const std::vector<std::filesystem::path>& paths) const;

  // The stored text chunks of `path` (the metadata row excluded), each trimmed and ended by a
  // line break, gathered until `max_chars` characters, then trimmed and cut to `max_chars`.
  // None when nothing is stored or a read fails.
  std::optional<std::string> get_file_text(const std::filesystem::path& path, std::size_t max_chars) const;

  // ---- search (read-only connection, one statement per lock) ----

  // The hybrid search: per query part (at most three), a vector list and a full-text list of
  // 3 × `max_results` each, fused by reciprocal rank per (file, chunk); the best
  // `max_results` get the file-name bonus and their snippets. Fails with "Search failed: {}"
  // only when every list failed.
  error::AppResult<std::vector<SearchResult>> search(std::string_view query, std::size_t max_results) const;
  // Exhaustive scan of the text-chunk vectors: the best chunk per file scoring at least 0.45
  // and within 0.25 of the best file, best first, at most `limit`.
  error::AppResult<std::vector<ChunkHit>> vector_search(std::span<const float> query_vector, std::size_t limit) const;
  // Full-text lookup of a part: short texts and empty MATCH answers go to `like_search`.
  error::AppResult<std::vector<ChunkHit>> fts_search(std::string_view text, std::size_t limit) const;
  // One bound full-text MATCH of any of `terms`, each a phrase, best rank first.
  error::AppResult<std::vector<ChunkHit>> fts_match_search(const std::vector<std::string>& terms,
                                                           std::size_t limit) const;
  // Bound substring scan of chunk texts and paths; the text's % and _ are not wildcards.
  error::AppResult<std::vector<ChunkHit>> like_search(std::string_view text, std::size_t limit) const;
  // Each result's snippet: the first 160 characters of its trimmed chunk text when readable.
  std::vector<SearchResult> finalize_results(std::vector<SearchResult> results) const;

  // The query embedding (the text used as passed).
  error::AppResult<Embedding> encode_text(std::string_view text) const;
  // Replaces the query encoding (tests plant failures). Call before the index is shared.
  using QueryEncoder = std::function<error::AppResult<Embedding>(std::string_view)>;
  void replace_query_encoder(QueryEncoder encoder) { query_encoder_ = std::move(encoder); }

  // Runs `read` with the read-only connection locked (the searches).
  template <class F>
  auto with_read_connection(F&& read) const {
    std::lock_guard lock(read_mutex_);
    return read(read_conn_);
  }

  // Tests: the statements run by the readers (the read-only connection and the scans beside
  // it), and the fewest rows a range of a parallel scan covers (small tables are scanned whole).
  void observe_read_statements(const sql::Connection::StatementObserver& observer);
  void set_scan_range_rows(std::int64_t rows) { scan_range_rows_ = rows; }

 private:
  VectorIndex(SharedEmbedder embedder, sql::Connection conn, sql::Connection read_conn,
              const std::filesystem::path& db_path, bool use_int8, std::shared_ptr<platform::FileSystem> files)
      : embedder_(std::move(embedder)),
        conn_(std::move(conn)),
        read_conn_(std::move(read_conn)),
        read_pool_(db_path),
        use_int8_(use_int8),
        files_(std::move(files)) {}

  // The substring scan in rowid ranges on the pool's connections, merged in rowid order; none
  // when the table is too small to split, a range fails, or a commit may have landed between
  // the ranges' reads (the caller then runs the one statement).
  std::optional<std::vector<ChunkHit>> like_in_ranges(sql::Connection& conn, const std::string& pattern,
                                                      std::size_t limit) const;
  // `read` of every range, side by side; the lists in range order.
  using RangeRead = std::function<error::AppResult<std::vector<ChunkHit>>(sql::Connection&, RowidRange)>;
  std::optional<std::vector<std::vector<ChunkHit>>> read_in_ranges(sql::Connection& conn, const RangeRead& read) const;

  SharedEmbedder embedder_;
  PassageEncoder passage_encoder_;  // empty: the engine's
  QueryEncoder query_encoder_;      // empty: the engine's
  std::mutex conn_mutex_;
  sql::Connection conn_;
  mutable std::mutex read_mutex_;
  mutable sql::Connection read_conn_;
  mutable VectorCache vector_cache_;  // guarded by read_mutex_
  mutable ReadPool read_pool_;        // guarded by read_mutex_
  std::int64_t scan_range_rows_ = 2048;
  bool use_int8_;
  std::shared_ptr<platform::FileSystem> files_;  // the stamps of the indexed files are read through it
};

// File and chunk counts of a database that is not open: read-only (a missing file is not
// created), 2 s busy timeout. The database error's text on the first failure; names taken by
// links and the like are refused as by `VectorIndex::open`, their status read through `files`.
error::AppResult<std::pair<std::uint64_t, std::uint64_t>> db_stats(const std::filesystem::path& path,
                                                                   platform::FileSystem& files);

}  // namespace vector_index
