// A thin RAII layer over SQLite's C API: a connection, its statements and a transaction that
// always ends. Errors are `error::AppError::Other` with SQLite's own message.
// A connection is used by one thread at a time; its owner supplies the lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;
struct Fts5ExtensionApi;
struct Fts5Context;

namespace vector_index::sql {

using error::AppResult;
using error::Unit;

// One prepared statement. Owned statements are finalized at the end; borrowed ones (from a
// connection's cache) are reset and their bindings cleared instead, ready for the next use.
class Statement {
 public:
  Statement(sqlite3_stmt* stmt, bool owned) : stmt_(stmt), owned_(owned) {}
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  // Parameters count from 1, as in SQL's ?1.
  AppResult<Unit> bind(int index, std::int64_t value);
  AppResult<Unit> bind(int index, std::string_view text);
  AppResult<Unit> bind_blob(int index, std::span<const std::uint8_t> bytes);
  // Binds `pointer` for a function that asks for it by `type` (a string that outlives the
  // statement); SQL sees NULL.
  AppResult<Unit> bind_pointer(int index, void* pointer, const char* type);

  // Binds the arguments as ?1, ?2, ... and steps to the end.
  template <class... Args>
  AppResult<Unit> execute(const Args&... args) {
    AppResult<Unit> bound = Unit{};
    int index = 0;
    ((bound ? (void)(bound = bind_arg(++index, args)) : (void)0), ...);
    if (!bound) return bound;
    return run();
  }

  // One step: true when a row is ready, false when the statement is done.
  AppResult<bool> step();
  // Steps to the end, for statements that return no rows.
  AppResult<Unit> run();

  // Column values of the current row, only when stored with that exact type.
  std::optional<std::int64_t> column_int(int index) const;
  std::optional<std::string> column_text(int index) const;
  std::optional<double> column_double(int index) const;  // REAL or INTEGER
  std::vector<std::uint8_t> column_blob(int index) const;
  // The same bytes in place, valid until the next step or reset.
  std::span<const std::uint8_t> column_blob_view(int index) const;

 private:
  AppResult<Unit> check(int rc);
  AppResult<Unit> bind_arg(int i, std::int64_t v) { return bind(i, v); }
  AppResult<Unit> bind_arg(int i, std::uint64_t v) { return bind(i, static_cast<std::int64_t>(v)); }
  AppResult<Unit> bind_arg(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
  AppResult<Unit> bind_arg(int i, std::string_view v) { return bind(i, v); }
  AppResult<Unit> bind_arg(int i, const std::string& v) { return bind(i, std::string_view(v)); }
  AppResult<Unit> bind_arg(int i, const char* v) { return bind(i, std::string_view(v)); }
  AppResult<Unit> bind_arg(int i, const std::vector<std::uint8_t>& v) { return bind_blob(i, v); }
  sqlite3_stmt* stmt_;
  bool owned_;
};

class Connection {
 public:
  // Opens with `sqlite3_open_v2` and the given SQLITE_OPEN_* flags, through the named VFS
  // (null: the default); extended error codes on.
  // The path always names a file, even when it looks like a "file:" URI.
  static AppResult<Connection> open(const std::filesystem::path& path, int flags, const char* vfs = nullptr);
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;

  // Runs one or more statements separated by semicolons.
  AppResult<Unit> exec(std::string_view sql);
  // A new statement, finalized when the returned value ends.
  AppResult<Statement> prepare(std::string_view sql);
  // Prepares (cached) and runs `sql` with the arguments bound as ?1, ?2, ...
  template <class... Args>
  AppResult<Unit> run_cached(const std::string& sql, const Args&... args) {
    auto stmt = cached(sql);
    if (!stmt) return error::err(std::move(stmt).error());
    return stmt->execute(args...);
  }
  // A statement kept for the life of the connection and reused on every call with the same SQL.
  AppResult<Statement> cached(const std::string& sql);
  void busy_timeout(int milliseconds);
  // False between BEGIN and its COMMIT or ROLLBACK.
  bool autocommit() const;
  std::string last_error() const;
  // The names of the VFS layers under the main database, as "outer/inner" ("unix" alone for
  // SQLite's default).
  std::string vfs_name() const;
  // True when the last failure found the file not a database or its content corrupt.
  bool last_error_is_damage() const;

  // The first row's column 0 as the exact type; none when there is no row, NULL, another type
  // or a failure.
  std::optional<std::string> single_text(const std::string& sql, std::optional<std::string_view> param = {});
  std::optional<std::int64_t> single_count(const std::string& sql);

  // The longest LIKE pattern, in bytes, this connection accepts.
  std::size_t like_pattern_limit() const;
  // Answers `text LIKE pattern` (without ESCAPE) with `matches` in place of SQLite's built-in
  // function; NULLs and patterns over the limit are handled as the built-in one does.
  using LikeMatcher = bool (*)(std::string_view pattern, std::string_view text);
  AppResult<Unit> replace_like(LikeMatcher matches);
  // Adds an FTS5 auxiliary function `name` on this connection. Fails when SQLite's FTS5 offers
  // no API.
  using Fts5Function = void (*)(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argc,
                                sqlite3_value** argv);
  AppResult<Unit> add_fts5_function(const std::string& name, Fts5Function function);

  // Calls `observer` with the text of every statement as it starts (tests watch which
  // statements ran); an empty function stops it. Called on the thread that runs the statement.
  using StatementObserver = std::function<void(std::string_view sql)>;
  void observe_statements(StatementObserver observer);

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  void close();
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
  std::unique_ptr<StatementObserver> observer_;  // on the heap: SQLite keeps its address
};

// BEGIN on construction; the destructor rolls back unless `commit` succeeded, so every path out
// of a writer, an error included, ends the transaction and leaves the connection usable.
class Transaction {
 public:
  static AppResult<Transaction> begin(Connection& conn);
  ~Transaction();
  Transaction(Transaction&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }
  Transaction(const Transaction&) = delete;

  AppResult<Unit> commit();
  // Commits what is written so far and opens the next transaction (large batches).
  AppResult<Unit> commit_and_continue();

 private:
  explicit Transaction(Connection& conn) : conn_(&conn) {}
  Connection* conn_;  // borrowed; null once ended
};

}  // namespace vector_index::sql
