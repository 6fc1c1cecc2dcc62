// Database files read through the whole-file mapping: which pages come from the map, and that
// reads stay right while another connection or process grows, shrinks or rewrites the file.
#include "vector_index/whole_file_map.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/temp_home.h"
#include "vector_index/read_pool.h"

namespace {

namespace fs = std::filesystem;
using vector_index::whole_file_map_vfs;

// Owns one SQLite connection for a scope. Failures are recorded as non-fatal test failures, so a
// test runs on to its own checks. The tests open one database file twice: a writer through the
// default VFS and a reader through the mapping, so what one does to the file shows up in the
// other.
class Db {
 public:
  Db(const fs::path& path, int flags, const char* vfs) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, vfs) != SQLITE_OK) {
      ADD_FAILURE() << "open " << path << ": " << sqlite3_errmsg(db_);
    }
    // Outside WAL, readers and writers lock each other out; waiting up to ten seconds keeps a
    // short overlap from failing at once as busy.
    sqlite3_busy_timeout(db_, 10000);
  }
  ~Db() { sqlite3_close_v2(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (message ? message : "");
    }
    sqlite3_free(message);
  }

  // Gives the first column of the first row, or -1 after recording a failure.
  std::int64_t scalar(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      value = sqlite3_column_int64(stmt, 0);
    } else {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    }
    // Finalizing ends the statement's read transaction, so the next query sees the newest
    // committed state.
    sqlite3_finalize(stmt);
    return value;
  }

  // Pages read from the file (not fetched from a mapping) since the last call.
  int pages_read() {
    int now = 0;
    int high = 0;
    // The last argument resets the counter, which makes each call cover only the reads since the
    // one before.
    sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_MISS, &now, &high, 1);
    return now;
  }

  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

constexpr int kReadWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
// Counting each row as one more than its length makes a lost row and a wrong length both change
// the total; expected_bodies adds the same 1.
constexpr const char* kBodies = "SELECT sum(length(body)) + count(*) FROM t";

// `rows` rows of 300 to 999 bytes from rowid `first` on.
std::string insert_rows(int first, int rows) {
  // insert_rows(1001, 4000) starts at 1001 and recurses while i < 5000, giving ids 1001 to 5000.
  // The first id is emitted unconditionally, so `rows` must be at least 1.
  return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(first + rows - 1) +
         ") INSERT INTO t(id, body) SELECT i, printf('%.*c', 300 + i % 700, 'x') FROM n";
}

std::int64_t expected_bodies(int first, int last) {
  std::int64_t sum = 0;
  for (int i = first; i <= last; ++i) sum += 300 + i % 700 + 1;
  return sum;
}

// The journal mode is set before the table exists. Closing the writer on return checkpoints a WAL,
// so the rows are in the database file itself when a reader opens it.
fs::path made_database(const fs::path& folder, const std::string& journal_mode, int rows) {
  const fs::path path = folder / "chunks.db";
  Db writer(path, kReadWrite, nullptr);
  writer.exec("PRAGMA journal_mode = " + journal_mode);
  writer.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
  writer.exec(insert_rows(1, rows));
  return path;
}

TEST(WholeFileMap, PagesComeFromTheMappingWhateverItsLimitAndNoneAtZero) {
  testsupport::TempDir dir;
  const fs::path path = made_database(dir.path(), "WAL", 2000);  // about 300 pages
  // A null name would select the default VFS, and the mapped cases would then test the wrong
  // thing.
  ASSERT_NE(whole_file_map_vfs(), nullptr);
  const struct {
    const char* name;
    bool through_map;
    const char* limit;
    bool from_map;
  } cases[] = {
      {"whole file, a one-page limit", true, "4096", true},
      {"whole file, a limit past the library's", true, "1099511627776", true},
      {"whole file, limit zero", true, "0", false},
      {"default VFS, a one-page limit", false, "4096", false},
  };
  for (const auto& c : cases) {
    // A new connection per case starts with an empty page cache, so the scan has to fetch its
    // pages anew.
    Db reader(path, SQLITE_OPEN_READONLY, c.through_map ? whole_file_map_vfs() : nullptr);
    reader.exec(std::string("PRAGMA mmap_size = ") + c.limit);
    EXPECT_EQ(reader.scalar(kBodies), expected_bodies(1, 2000)) << c.name;
    const int read = reader.pages_read();
    if (c.from_map) {
      EXPECT_LE(read, 2) << c.name;  // page 1 is always read
    } else {
      EXPECT_GT(read, 200) << c.name;
    }
  }
}

TEST(WholeFileMap, IndexReadersGoThroughIt) {
  testsupport::TempDir dir;
  const fs::path path = made_database(dir.path(), "WAL", 10);
  auto reader = vector_index::open_reader(path);
  ASSERT_TRUE(reader) << reader.error().to_string();
  EXPECT_EQ(reader->vfs_name(), "sorvanta-whole-map/unix");
}

// The file grows, then shrinks by VACUUM, under readers that keep their mapping, in both
// journal modes; a reader in the middle of a statement keeps its snapshot (WAL).
TEST(WholeFileMap, ReadsStayRightAsAnotherConnectionGrowsAndShrinksTheFile) {
  for (const std::string mode : {"WAL", "DELETE"}) {
    SCOPED_TRACE(mode);
    testsupport::TempDir dir;
    const fs::path path = made_database(dir.path(), mode, 1000);
    Db writer(path, kReadWrite, nullptr);
    Db reader(path, SQLITE_OPEN_READONLY, whole_file_map_vfs());
    reader.exec("PRAGMA mmap_size = 1099511627776");
    EXPECT_EQ(reader.scalar(kBodies), expected_bodies(1, 1000));

    writer.exec(insert_rows(1001, 4000));
    // Moves the WAL's pages into the database file, so that its size shows the growth and the
    // reader finds them there; outside WAL it does nothing.
    writer.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const auto grown = fs::file_size(path);
    (void)reader.pages_read();
    EXPECT_EQ(reader.scalar(kBodies), expected_bodies(1, 5000));
    EXPECT_LE(reader.pages_read(), 2) << "the grown part is mapped as well";

    writer.exec("DELETE FROM t WHERE id > 200");
    // DELETE alone leaves free pages in the file; VACUUM rebuilds it without them, and in WAL mode
    // the file shrinks at the checkpoint that follows.
    writer.exec("VACUUM");
    writer.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_LT(fs::file_size(path), grown / 4) << "the file shrank";
    EXPECT_EQ(reader.scalar(kBodies), expected_bodies(1, 200));
    Db late(path, SQLITE_OPEN_READONLY, whole_file_map_vfs());
    late.exec("PRAGMA mmap_size = 1099511627776");
    EXPECT_EQ(late.scalar(kBodies), expected_bodies(1, 200));

    // Outside WAL the open statement below would hold a lock that the writer, on the same thread,
    // could only wait for until its timeout.
    if (mode != "WAL") continue;
    writer.exec(insert_rows(201, 3000));
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader.handle(), "SELECT length(body) FROM t ORDER BY id", -1, &stmt, nullptr),
              SQLITE_OK);
    std::int64_t sum = 0;
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      sum += sqlite3_column_int64(stmt, 0) + 1;
      if (++rows == 100) {
        // Runs once, with the statement still open. PASSIVE does not wait for readers, whereas
        // TRUNCATE would wait for this very statement.
        writer.exec("DELETE FROM t WHERE id > 50; VACUUM; PRAGMA wal_checkpoint(PASSIVE)");
      }
    }
    sqlite3_finalize(stmt);
    EXPECT_EQ(rows, 3200);
    EXPECT_EQ(sum, expected_bodies(1, 3200)) << "the statement kept its snapshot";
    EXPECT_EQ(reader.scalar(kBodies), expected_bodies(1, 50));
  }
}

// A second process rewrites the table (pairs of rows that cancel out, so every committed state
// sums to zero) and VACUUMs now and then while this one reads through the mapping.
TEST(WholeFileMap, AnotherProcessRewritingTheFileNeverTearsARead) {
  for (const std::string mode : {"WAL", "DELETE"}) {
    SCOPED_TRACE(mode);
    testsupport::TempDir dir;
    const fs::path path = dir.path() / "pairs.db";
    {
      Db writer(path, kReadWrite, nullptr);
      writer.exec("PRAGMA journal_mode = " + mode);
      writer.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER NOT NULL, body TEXT NOT NULL)");
    }
    // The writer's scope has closed by now, since an SQLite connection must not be carried across
    // a fork; each process opens its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sqlite3* db = nullptr;
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_busy_timeout(db, 10000);
      int failures = 0;
      for (int round = 1; round <= 60; ++round) {
        const std::string v = std::to_string(round);
        // Goes up and down between 200 and 599, so the file's size changes both ways: round 1
        // gives 237 pairs, round 11 gives 207.
        const std::string pairs = std::to_string(200 + (round * 37) % 400);
        // One transaction holds the delete and the insert, so no reader should see the table
        // between them. IMMEDIATE takes the write lock at the start, where the busy timeout can
        // wait for it.
        const std::string sql =
            "BEGIN IMMEDIATE; DELETE FROM t; WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i "
            "< " +
            pairs + ") INSERT INTO t(n, body) SELECT " + v + " * s, printf('%.*c', 200 + i % 900, 'y') FROM k, " +
            "(SELECT 1 AS s UNION ALL SELECT -1); COMMIT;";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
          ++failures;
          // A transaction left open would make the next round's BEGIN fail.
          sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (round % 5 == 0) {
          sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
          sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        }
      }
      sqlite3_close_v2(db);
      // Leaves without unwinding, so the child neither removes the parent's folder nor runs the
      // remaining tests; the exit code carries its result.
      _exit(failures == 0 ? 0 : 1);
    }
    Db reader(path, SQLITE_OPEN_READONLY, whole_file_map_vfs());
    reader.exec("PRAGMA mmap_size = 1099511627776");
    int reads = 0;
    int status = 0;
    for (;;) {
      // Asked before the reads, so one full round of them still follows the child's end.
      const bool ended = waitpid(child, &status, WNOHANG) == child;
      // coalesce covers the empty table before the first commit, where sum is NULL; the parity
      // term adds 1 for an odd row count.
      EXPECT_EQ(reader.scalar("SELECT coalesce(sum(n), 0) + count(*) % 2 FROM t"), 0) << "read " << reads;
      EXPECT_EQ(reader.scalar("SELECT count(*) FROM t WHERE length(body) < 200"), 0) << "read " << reads;
      ++reads;
      if (ended) break;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "every write of the other process committed";
    // Shows that rows did arrive, as the checks in the loop also pass on an empty table.
    EXPECT_EQ(reader.scalar("SELECT count(*) > 0 FROM t"), 1);
  }
}

}  // namespace
