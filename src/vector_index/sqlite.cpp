/*
 * Wraps SQLite's handles so that destructors release them and failures come back as values
 * carrying SQLite's message. A connection compiles SQL into statements the caller owns, or lends
 * them from a cache that lives until the connection closes. The caller binds parameters, steps,
 * and reads columns while a row is current. The error text and code sit on the database handle,
 * shared by its statements, so they must be read before the next SQLite call. A transaction keeps
 * the connection's address, so the connection must neither move nor end before it.
 */
#include "vector_index/sqlite.h"

#include <sqlite3.h>

namespace vector_index::sql {
namespace {

using error::AppError;

// A name SQLite never reads as a URI (its build may turn URIs on for every open): a relative
// name that starts with "file:" gets "./" in front.
std::string plain_file_name(const std::filesystem::path& path) {
  const std::string& name = path.native();
  // "file:a.db" becomes "./file:a.db", the same file; an absolute path starts with "/" and passes
  // unchanged.
  return name.starts_with("file:") ? "./" + name : name;
}

AppError db_error(sqlite3* db) { return AppError::Other(db ? sqlite3_errmsg(db) : "out of memory"); }

}  // namespace

// ---- Statement ----

Statement::~Statement() {
  if (!stmt_) return;
  if (owned_) {
    sqlite3_finalize(stmt_);
  } else {
    // The reset ends the statement's read and its locks, but SQLite keeps bindings across it, so
    // they are cleared separately or the next borrower would inherit them.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
}

// The source's null handle makes its destructor do nothing, so the statement is finalized or reset
// once.
Statement::Statement(Statement&& other) noexcept : stmt_(other.stmt_), owned_(other.owned_) { other.stmt_ = nullptr; }

AppResult<Unit> Statement::check(int rc) {
  if (rc == SQLITE_OK) return Unit{};
  return error::err(db_error(sqlite3_db_handle(stmt_)));
}

AppResult<Unit> Statement::bind(int index, std::int64_t value) {
  return check(sqlite3_bind_int64(stmt_, index, value));
}

AppResult<Unit> Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes now, so the caller's text may end before the
  // statement is stepped.
  return check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

AppResult<Unit> Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
  // A zero-length blob must still be a BLOB, not NULL.
  static const std::uint8_t kEmpty = 0;
  const void* data = bytes.empty() ? &kEmpty : bytes.data();
  return check(sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT));
}

AppResult<Unit> Statement::bind_pointer(int index, void* pointer, const char* type) {
  // The null destructor leaves ownership with the caller: the pointed-to object must live as long
  // as the binding is used.
  return check(sqlite3_bind_pointer(stmt_, index, pointer, type, nullptr));
}

AppResult<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return error::err(db_error(sqlite3_db_handle(stmt_)));
}

AppResult<Unit> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return error::err(std::move(row).error());
    if (!row.value()) return Unit{};
  }
}

std::optional<std::int64_t> Statement::column_int(int index) const {
  // The type is tested first because SQLite would convert silently: NULL would read as 0 and the
  // text '12' as 12. Here both give none.
  if (sqlite3_column_type(stmt_, index) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(stmt_, index);
}

std::optional<std::string> Statement::column_text(int index) const {
  if (sqlite3_column_type(stmt_, index) != SQLITE_TEXT) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  // The length comes from SQLite rather than a terminator, so text with embedded NUL bytes keeps
  // its full size.
  return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

std::optional<double> Statement::column_double(int index) const {
  const int type = sqlite3_column_type(stmt_, index);
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_double(stmt_, index);
}

std::vector<std::uint8_t> Statement::column_blob(int index) const {
  const auto bytes = column_blob_view(index);
  return {bytes.begin(), bytes.end()};
}

std::span<const std::uint8_t> Statement::column_blob_view(int index) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
  // NULL and a zero-length blob both arrive as a null pointer, so callers see the same empty span
  // for either.
  if (!data) return {};
  return {data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))};
}

// ---- Connection ----

AppResult<Connection> Connection::open(const std::filesystem::path& path, int flags, const char* vfs) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(plain_file_name(path).c_str(), &db, flags, vfs);
  if (rc != SQLITE_OK) {
    // SQLite usually supplies a handle even when opening fails. It holds the message, so it is
    // read before the close, and it must still be closed.
    AppError e = db_error(db);
    sqlite3_close_v2(db);
    return error::err(std::move(e));
  }
  sqlite3_extended_result_codes(db, 1);
  return Connection(db);
}

Connection::~Connection() { close(); }

// Moving the unique_ptr leaves the observer at the same heap address, so the pointer registered
// with SQLite's trace hook stays valid.
Connection::Connection(Connection&& other) noexcept
    : db_(other.db_), cache_(std::move(other.cache_)), observer_(std::move(other.observer_)) {
  other.db_ = nullptr;
  other.cache_.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = other.db_;
    cache_ = std::move(other.cache_);
    observer_ = std::move(other.observer_);
    other.db_ = nullptr;
    other.cache_.clear();
  }
  return *this;
}

void Connection::close() {
  // Cached statements go first, since an unfinalized one would keep the database handle alive
  // after sqlite3_close_v2. The observer goes last because SQLite holds its address while the
  // handle is open.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  observer_.reset();
}

AppResult<Unit> Connection::exec(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  // Execution stops at the first failing statement; the effects of earlier ones in the same text
  // remain.
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return Unit{};
  std::string reason = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return error::err(AppError::Other(std::move(reason)));
}

AppResult<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement in the text is compiled. Empty or comment-only SQL succeeds with a
  // null statement, which is treated as an error here.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
    sqlite3_finalize(stmt);
    return error::err(db_error(db_));
  }
  return Statement(stmt, true);
}

AppResult<Statement> Connection::cached(const std::string& sql) {
  // The key is the exact SQL text. Borrowers of the same text share one cursor and its bindings,
  // so a borrow must end before the next one starts, and before the connection closes.
  if (auto found = cache_.find(sql); found != cache_.end()) return Statement(found->second, false);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
          SQLITE_OK ||
      !stmt) {
    sqlite3_finalize(stmt);
    return error::err(db_error(db_));
  }
  cache_.emplace(sql, stmt);
  return Statement(stmt, false);
}

void Connection::busy_timeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

bool Connection::autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

std::string Connection::vfs_name() const {
  char* name = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_VFSNAME, &name) != SQLITE_OK || !name) return {};
  std::string out(name);
  sqlite3_free(name);
  return out;
}

std::string Connection::last_error() const { return sqlite3_errmsg(db_); }

bool Connection::last_error_is_damage() const {
  // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xFF gives 11, SQLITE_CORRUPT.
  const int primary = sqlite3_errcode(db_) & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::optional<std::string> Connection::single_text(const std::string& sql, std::optional<std::string_view> param) {
  auto stmt = prepare(sql);
  if (!stmt) return std::nullopt;
  if (param && !stmt->bind(1, *param)) return std::nullopt;
  auto row = stmt->step();
  if (!row || !row.value()) return std::nullopt;
  return stmt->column_text(0);
}

std::optional<std::int64_t> Connection::single_count(const std::string& sql) {
  auto stmt = prepare(sql);
  if (!stmt) return std::nullopt;
  auto row = stmt->step();
  if (!row || !row.value()) return std::nullopt;
  auto count = stmt->column_int(0);
  // A negative value counts as no answer, so a returned count converts to an unsigned type without
  // wrapping.
  if (!count || *count < 0) return std::nullopt;
  return count;
}

std::size_t Connection::like_pattern_limit() const {
  // A new limit of -1 changes nothing and just returns the current one.
  return static_cast<std::size_t>(sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1));
}

namespace {

// SQLite passes user data as void*, which cannot portably hold a function pointer, so the matcher
// travels inside a heap object.
struct LikeFunction {
  Connection::LikeMatcher matches;
};

// like(pattern, text), as SQLite calls it for `text LIKE pattern`.
void call_like(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  // A NULL pattern measures 0 bytes, so it passes the limit test and reaches the null check, where
  // returning without a result yields SQL NULL.
  const int pattern_bytes = sqlite3_value_bytes(argv[0]);
  if (pattern_bytes > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
    sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
    return;
  }
  const auto* pattern = sqlite3_value_text(argv[0]);
  const auto* text = sqlite3_value_text(argv[1]);
  if (pattern == nullptr || text == nullptr) return;  // NULL
  const auto* like = static_cast<const LikeFunction*>(sqlite3_user_data(context));
  const std::string_view p(reinterpret_cast<const char*>(pattern),
                           static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  const std::string_view t(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(argv[1])));
  sqlite3_result_int(context, like->matches(p, t) ? 1 : 0);
}

}  // namespace

AppResult<Unit> Connection::replace_like(LikeMatcher matches) {
  auto* like = new LikeFunction{matches};
  // The argument count of 2 leaves the three-argument ESCAPE form built in. SQLite runs the
  // deleter when the function is replaced, the connection closes or this registration fails, so
  // the error path must not delete again.
  const int rc = sqlite3_create_function_v2(db_, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, like, call_like,
                                            nullptr, nullptr,
                                            [](void* data) { delete static_cast<LikeFunction*>(data); });
  if (rc != SQLITE_OK) return error::err(db_error(db_));
  return Unit{};
}

AppResult<Unit> Connection::add_fts5_function(const std::string& name, Fts5Function function) {
  fts5_api* api = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT fts5(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
    // FTS5 hands out its API by writing through this bound pointer during the step; the row itself
    // is unused. Without FTS5 the prepare fails and `api` stays null.
    sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    (void)sqlite3_step(stmt);
  }
  sqlite3_finalize(stmt);
  if (api == nullptr || api->iVersion < 2) return error::err(AppError::Other("no FTS5 API"));
  if (api->xCreateFunction(api, name.c_str(), nullptr, function, nullptr) != SQLITE_OK)
    return error::err(db_error(db_));
  return Unit{};
}

void Connection::observe_statements(StatementObserver observer) {
  if (!observer) {
    // Tracing is switched off before the observer is freed, so SQLite never holds a dangling
    // address.
    sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    observer_.reset();
    return;
  }
  observer_ = std::make_unique<StatementObserver>(std::move(observer));
  sqlite3_trace_v2(
      db_, SQLITE_TRACE_STMT,
      [](unsigned, void* context, void*, void* text) {
        // This is the SQL as prepared: parameters show as ?1, not as their bound values.
        const char* sql = static_cast<const char*>(text);
        // Statements run from triggers come as comments ("-- ..."); only top-level ones count.
        if (sql && !std::string_view(sql).starts_with("--")) (*static_cast<StatementObserver*>(context))(sql);
        return 0;
      },
      observer_.get());
}

// ---- Transaction ----

AppResult<Transaction> Transaction::begin(Connection& conn) {
  // A nested BEGIN fails here and no Transaction is built, so the outer one is left alone. Plain
  // BEGIN takes no lock yet; a busy database shows up at a later statement.
  if (auto begun = conn.exec("BEGIN TRANSACTION"); !begun) return error::err(std::move(begun).error());
  return Transaction(conn);
}

// SQLite may already have rolled back by itself after a serious error such as a full disk.
// Autocommit is then on again and ROLLBACK would fail, so it is skipped.
Transaction::~Transaction() {
  // A failed COMMIT can leave the transaction open; the rollback ends it either way.
  if (conn_ && !conn_->autocommit()) (void)conn_->exec("ROLLBACK");
}

AppResult<Unit> Transaction::commit() {
  if (!conn_) return error::err(AppError::Other("transaction already ended"));
  auto done = conn_->exec("COMMIT");
  // The pointer is cleared on success alone, so a commit refused because the database is busy can
  // be tried again.
  if (done) conn_ = nullptr;
  return done;
}

AppResult<Unit> Transaction::commit_and_continue() {
  if (!conn_) return error::err(AppError::Other("transaction already ended"));
  // If COMMIT fails, BEGIN does not run and the old transaction stays open for the destructor.
  // Committed batches survive later errors: with 1,000 rows per batch, a failure at row 2,500
  // keeps 2,000.
  return conn_->exec("COMMIT; BEGIN TRANSACTION");
}

}  // namespace vector_index::sql
