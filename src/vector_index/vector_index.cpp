// Opening an index database, its counts, and the counts of a database that is not open.
#include "vector_index/vector_index.h"

#include <sqlite3.h>

#include <cstdio>

#include <fmt/format.h>

#include "vector_index/database_files.h"
#include "vector_index/pooling.h"
#include "vector_index/read_pool.h"
#include "vector_index/schema.h"

namespace vector_index {
namespace {

using error::AppError;
using error::AppResult;

// Without SQLITE_OPEN_URI: a folder whose path starts with "file:" must still name a file.
constexpr int kReadWriteFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
constexpr int kBusyTimeoutMs = 5000;
constexpr int kStatsBusyTimeoutMs = 2000;

// Shared by `get_stats` and `db_stats`, so an open and a closed database are counted alike;
// without a `chunk_index` filter, metadata rows count too.
constexpr const char* kCountFiles = "SELECT COUNT(DISTINCT file_path) FROM file_chunks";
constexpr const char* kCountChunks = "SELECT COUNT(*) FROM file_chunks";

// Failures are ignored: the database works without them, only slower or less durable.
void set_pragmas(sql::Connection& conn) {
  (void)conn.exec("PRAGMA journal_mode = WAL");
  (void)conn.exec("PRAGMA synchronous = NORMAL");
  (void)conn.exec("PRAGMA cache_size = -64000");
  (void)conn.exec("PRAGMA temp_store = MEMORY");
  // Deletes made by INSERT OR REPLACE fire fts_ad only with recursive triggers on; without it
  // a replaced chunk would leave its old text in the full-text index.
  (void)conn.exec("PRAGMA recursive_triggers = ON");
  conn.busy_timeout(kBusyTimeoutMs);
}

// A stored "float32" or "int8" decides; anything else keeps the caller's wish.
bool settle_format(sql::Connection& conn, bool wanted_int8) {
  // With nothing stored, as in a new database, the optional equals neither text and the wish
  // stands; `write_meta` then records it, and later opens follow it.
  const auto stored = conn.single_text("SELECT value FROM index_meta WHERE key = 'quantization'");
  if (stored == "float32") {
    if (wanted_int8) fmt::print(stderr, "Existing index uses float32 format, reading vectors in library format\n");
    return false;
  }
  if (stored == "int8") return true;
  return wanted_int8;
}

// A database with no stored version is left alone. `open` must call this before `write_meta`,
// which stores the current version and would hide the mismatch; when the wipe fails, `open`
// returns before that write.
AppResult<error::Unit> wipe_if_model_changed(sql::Connection& conn) {
  const auto stored = conn.single_text("SELECT value FROM index_meta WHERE key = 'model_version'");
  if (!stored || *stored == kModelVersion) return error::Unit{};
  fmt::print(stderr, "Model version changed {} → {}, full vector table rebuild required\n", *stored, kModelVersion);
  return schema::wipe(conn);
}

AppResult<error::Unit> put_meta(sql::Connection& conn, std::string_view key, const auto& value) {
  auto stmt = conn.prepare("INSERT OR REPLACE INTO index_meta (key, value) VALUES (?1, ?2)");
  if (!stmt) return error::err(std::move(stmt).error());
  if (auto r = stmt->bind(1, key); !r) return r;
  if (auto r = stmt->bind(2, value); !r) return r;
  return stmt->run();
}

AppResult<error::Unit> write_meta(sql::Connection& conn, bool use_int8) {
  // The four writes run while the list is built, before the loop looks at a result. A failure
  // therefore does not stop the later keys, and the first one in list order is returned.
  for (auto r : {put_meta(conn, "model_version", kModelVersion), put_meta(conn, "model_id", kModelId),
                 put_meta(conn, "vector_dim", static_cast<std::int64_t>(kVectorDim)),
                 put_meta(conn, "quantization", std::string_view(use_int8 ? "int8" : "float32"))}) {
    if (!r) return r;
  }
  return error::Unit{};
}

// Steps 2 to 6 of opening on the read-write connection.
AppResult<sql::Connection> open_read_write(const std::filesystem::path& db_path) {
  auto conn = sql::Connection::open(db_path, kReadWriteFlags);
  if (!conn) return conn;
  set_pragmas(*conn);
  if (auto r = schema::create_tables(*conn); !r) return error::err(std::move(r).error());
  if (auto r = schema::migrate(*conn); !r) return error::err(std::move(r).error());
  // After the tables, because SQLite refuses a trigger on a table that does not exist.
  if (auto r = schema::create_triggers(*conn); !r) return error::err(std::move(r).error());
  return conn;
}

// The added prefix tells a failure here from one of the read-write connection, whose errors `open`
// passes on unchanged.
AppResult<sql::Connection> open_read_only(const std::filesystem::path& db_path) {
  auto conn = open_reader(db_path);
  if (!conn)
    return error::err(
        AppError::Other(fmt::format("Failed to open read-only connection: {}", conn.error().to_string())));
  return conn;
}

}  // namespace

AppResult<std::shared_ptr<VectorIndex>> VectorIndex::open(const std::filesystem::path& db_path,
                                                          const std::filesystem::path& model_path,
                                                          const std::filesystem::path& tokenizer_path, bool use_int8,
                                                          std::shared_ptr<platform::FileSystem> files) {
  // `files` is dereferenced here and below, so it must not be null, and it is moved only into the
  // finished index.
  auto engine = acquire_shared_embedder(model_path, tokenizer_path, *files);
  if (!engine) return error::err(std::move(engine).error());
  // Checked before SQLite gets the path, as the read-write open creates a missing database.
  if (auto r = refuse_taken_names(db_path, *files); !r) return error::err(std::move(r).error());
  auto conn = open_read_write(db_path);
  if (!conn) return error::err(std::move(conn).error());
  // Follows the read-write open, which has created the file and its tables; a read-only connection
  // can create neither.
  auto read_conn = open_read_only(db_path);
  if (!read_conn) return error::err(std::move(read_conn).error());
  // Read before the wipe, so the stored format carries over a model change. From here on the
  // settled format counts, not the requested one: a stored "float32" with `use_int8` true gives a
  // float32 index.
  const bool settled_int8 = settle_format(*conn, use_int8);
  if (auto r = wipe_if_model_changed(*conn); !r) return error::err(std::move(r).error());
  if (auto r = write_meta(*conn, settled_int8); !r) return error::err(std::move(r).error());
  // The constructor is private, so `std::make_shared` could not call it.
  return std::shared_ptr<VectorIndex>(new VectorIndex(std::move(engine).value(), std::move(conn).value(),
                                                      std::move(read_conn).value(), db_path, settled_int8,
                                                      std::move(files)));
}

// Statements of the read-write connection are not observed. One lock covers both calls because
// `read_mutex_` guards the connection and the pool.
void VectorIndex::observe_read_statements(const sql::Connection::StatementObserver& observer) {
  std::lock_guard lock(read_mutex_);
  read_conn_.observe_statements(observer);
  read_pool_.observe_statements(observer);
}

AppResult<std::vector<Embedding>> VectorIndex::encode_passage_batch(const std::vector<std::string>& texts) const {
  // An empty `std::function` tests false. It is read without a lock, hence the rule to replace it
  // before the index is shared.
  if (passage_encoder_) return passage_encoder_(texts);
  return embedder_.encode_passage_batch(texts);
}

IndexStats VectorIndex::get_stats() const {
  std::lock_guard lock(read_mutex_);
  IndexStats stats;
  // Each value falls back on its own: a failed count reads 0 while the other may be right, so 0
  // does not prove the index empty.
  stats.file_count = static_cast<std::uint64_t>(read_conn_.single_count(kCountFiles).value_or(0));
  stats.chunk_count = static_cast<std::uint64_t>(read_conn_.single_count(kCountChunks).value_or(0));
  stats.indexed_root = read_conn_.single_text("SELECT value FROM index_meta WHERE key = 'indexed_root'");
  return stats;
}

AppResult<std::pair<std::uint64_t, std::uint64_t>> db_stats(const std::filesystem::path& path,
                                                            platform::FileSystem& files) {
  if (auto r = refuse_taken_names(path, files); !r) return error::err(std::move(r).error());
  auto conn = sql::Connection::open(path, SQLITE_OPEN_READONLY);
  if (!conn) return error::err(std::move(conn).error());
  conn->busy_timeout(kStatsBusyTimeoutMs);
  const auto file_count = conn->single_count(kCountFiles);
  // Unlike in `get_stats`, a failed count is an error, for instance when the file has no
  // `file_chunks` table. The message is taken at once, since a further call on the connection
  // could replace it.
  if (!file_count) return error::err(AppError::Other(conn->last_error()));
  const auto chunks = conn->single_count(kCountChunks);
  if (!chunks) return error::err(AppError::Other(conn->last_error()));
  return std::pair{static_cast<std::uint64_t>(*file_count), static_cast<std::uint64_t>(*chunks)};
}

}  // namespace vector_index
