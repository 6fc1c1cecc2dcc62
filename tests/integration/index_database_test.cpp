// Opening an index database: schema, reopening, migrations, the stored vector format, the
// model-version wipe, counts, and the earlier database name.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "services/index_db_path.h"
#include "support/index_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using vector_index::VectorIndex;

using IndexDatabase = IndexTest;

TEST_F(IndexDatabase, ANewFileGetsTheWholeSchemaAndTheMetadataKeys) {
  auto conn = inspect(db_);
  // The filters drop SQLite's own objects and the shadow tables that FTS5 creates beside its
  // virtual table. file_chunks_fts itself stays in the list, because the second pattern needs at
  // least one more character after "fts".
  EXPECT_EQ(column(conn,
                   "SELECT name FROM sqlite_master WHERE type IN ('table', 'index', 'trigger') "
                   "AND name NOT LIKE 'sqlite_%' AND name NOT LIKE 'file_chunks_fts_%' ORDER BY name"),
            (std::vector<std::string>{"file_chunks", "file_chunks_fts", "file_meta", "fts_ad", "fts_ai", "fts_au",
                                      "idx_chunks_hash", "idx_chunks_modified", "idx_chunks_path",
                                      "idx_file_meta_modified", "index_meta"}));
  // Ordering by cid gives the columns in table order, so this pins their positions as well as
  // their names. An INSERT without a column list depends on those positions.
  EXPECT_EQ(column(conn, "SELECT name FROM pragma_table_info('file_meta') ORDER BY cid"),
            (std::vector<std::string>{"file_path", "content_hash", "modified_at", "stage", "text_source"}));
  EXPECT_EQ(column(conn, "SELECT key || '=' || value FROM index_meta ORDER BY key"),
            (std::vector<std::string>{"model_id=multilingual-e5-small", "model_version=multilingual-e5-small-v3",
                                      "quantization=int8", "vector_dim=384"}));
  // The key=value check above would look the same for the integer 384, because || turns its
  // operands into text. typeof shows that the stored value really is text.
  EXPECT_EQ(column(conn, "SELECT typeof(value) FROM index_meta WHERE key = 'vector_dim'"),
            std::vector<std::string>{"text"});
  // WAL mode is recorded in the database file, so a separate connection can see what the index
  // chose.
  EXPECT_EQ(column(conn, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  const auto stats = index_->get_stats();
  EXPECT_EQ(stats.file_count, 0u);
  EXPECT_EQ(stats.chunk_count, 0u);
  EXPECT_FALSE(stats.indexed_root);
}

TEST_F(IndexDatabase, ReopeningChangesNoRow) {
  write_file(dir_.path() / "a.txt", "the quarterly report shows strong growth");
  ASSERT_TRUE(index_->index_files_batch(plain_items({dir_.path() / "a.txt"})));
  ASSERT_TRUE(index_->set_indexed_root(dir_.path().string()));
  auto conn = inspect(db_);
  // One string per row makes the comparison simple, and hex() turns the vector blob into text.
  // Including id and indexed_at means that a row deleted and written again with the same content
  // would still show up as a change.
  const std::string rows = "SELECT id || file_path || chunk_index || hex(vector) || indexed_at FROM file_chunks";
  const auto before = column(conn, rows);
  const auto files_before = column(conn, "SELECT file_path || content_hash || modified_at || stage FROM file_meta");
  reopen();
  EXPECT_EQ(column(conn, rows), before);
  EXPECT_EQ(column(conn, "SELECT file_path || content_hash || modified_at || stage FROM file_meta"), files_before);
  const auto stats = index_->get_stats();
  EXPECT_EQ(stats.file_count, 1u);
  EXPECT_EQ(stats.chunk_count, 1u);
  EXPECT_EQ(stats.indexed_root, dir_.path().string());
}

TEST(IndexDatabaseMigration, AnOlderFileMetaGainsStageAndTextSource) {
  TempDir dir;
  const auto db = dir.path() / "old.db";
  {
    // This table has just the first three columns and there is no index_meta at all, so opening
    // has to add to an existing file_meta while creating the rest. The block closes this
    // connection before the index opens the file.
    auto conn = inspect(db);
    ASSERT_TRUE(
        conn.exec("CREATE TABLE file_meta (file_path TEXT PRIMARY KEY, content_hash TEXT NOT NULL, "
                  "modified_at INTEGER NOT NULL);"
                  "INSERT INTO file_meta VALUES ('/old/a.txt', 'abc', 17);"));
  }
  auto index = open_test_index(db);
  ASSERT_TRUE(index) << outcome(index);
  auto conn = inspect(db);
  // The old row must come out with stage 'fulltext' and an empty text_source. A NULL in either
  // would make the whole || expression NULL, so this also checks that the added columns get real
  // defaults.
  EXPECT_EQ(column(conn,
                   "SELECT file_path || '|' || content_hash || '|' || modified_at || '|' || stage || '|' || "
                   "text_source FROM file_meta"),
            std::vector<std::string>{"/old/a.txt|abc|17|fulltext|"});
  // The row still counts as done at its time.
  EXPECT_TRUE(index.value()->filter_files_needing_fulltext({"/old/a.txt"}).size() == 1);  // no file: time 0
}

TEST(IndexDatabaseFormat, AStoredFormatWinsOverTheCallersWish) {
  struct Case {
    const char* stored;  // nullptr: no quantization row
    bool wanted_int8;
    bool settled_int8;
    // Expected in a single case: float32 is stored and the caller asked for int8. The opposite
    // mismatch, int8 stored and float32 wanted, is settled without this message.
    bool notice;
  };
  // With no stored row the caller's wish decides, and a known stored value beats it. The unknown
  // "bfloat16" does not stop the opening: with float32 wanted, the index settles on float32.
  const Case cases[] = {
      {nullptr, true, true, false},      {nullptr, false, false, false}, {"float32", true, false, true},
      {"float32", false, false, false},  {"int8", false, true, false},   {"int8", true, true, false},
      {"bfloat16", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + (c.wanted_int8 ? " int8" : " float32"));
    TempDir dir;
    const auto db = dir.path() / "f.db";
    if (c.stored) {
      auto conn = inspect(db);
      // Only index_meta exists, holding the one quantization row, so the stored format is the sole
      // thing that can sway the opening.
      ASSERT_TRUE(conn.exec("CREATE TABLE index_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
      ASSERT_TRUE(conn.run_cached("INSERT INTO index_meta VALUES ('quantization', ?1)", c.stored));
    }
    ::testing::internal::CaptureStderr();
    auto index = open_test_index(db, c.wanted_int8);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(index) << outcome(index);
    EXPECT_EQ(index.value()->use_int8(), c.settled_int8);
    EXPECT_EQ(err.find("Existing index uses float32 format, reading vectors in library format\n") != std::string::npos,
              c.notice)
        << err;
    // The settled format must also be on disk, since the next opening reads it from there. This is
    // where the missing row gets added and "bfloat16" is replaced by "float32".
    auto conn = inspect(db);
    EXPECT_EQ(column(conn, "SELECT value FROM index_meta WHERE key = 'quantization'"),
              std::vector<std::string>{c.settled_int8 ? "int8" : "float32"});
  }
}

TEST_F(IndexDatabase, FloatVectorsAreStoredAs1536BytesAndInt8As384) {
  write_file(dir_.path() / "a.txt", "holiday photos from the beach");
  ASSERT_TRUE(index_->index_files_batch(plain_items({dir_.path() / "a.txt"})));
  TempDir other;
  const auto float_db = other.path() / "f.db";
  auto floats = open_test_index(float_db, false);
  ASSERT_TRUE(floats);
  ASSERT_TRUE(floats.value()->index_files_batch(plain_items({dir_.path() / "a.txt"})));
  auto int8_conn = inspect(db_);
  auto float_conn = inspect(float_db);
  // A vector has 384 components. Int8 takes one byte for each, so 384 bytes; a float takes four,
  // so 384 * 4 = 1536.
  EXPECT_EQ(column(int8_conn, "SELECT length(vector) FROM file_chunks"), std::vector<std::string>{"384"});
  EXPECT_EQ(column(float_conn, "SELECT length(vector) FROM file_chunks"), std::vector<std::string>{"1536"});
}

TEST_F(IndexDatabase, AnotherModelVersionWipesEverythingOnceAndKeepsTheFormat) {
  write_file(dir_.path() / "a.txt", "strong growth in every region");
  ASSERT_TRUE(index_->index_files_batch(plain_items({dir_.path() / "a.txt"})));
  ASSERT_TRUE(index_->set_indexed_root("/somewhere"));
  // The index lets go of the database before another connection edits the version row, so the next
  // opening is the first to see the changed value.
  index_.reset();
  {
    auto conn = inspect(db_);
    ASSERT_TRUE(conn.exec("UPDATE index_meta SET value = 'e5-old' WHERE key = 'model_version'"));
  }
  ::testing::internal::CaptureStderr();
  reopen(false);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Model version changed e5-old → multilingual-e5-small-v3, full vector table rebuild required\n"),
            std::string::npos)
      << err;
  // The wipe removes rows but not the choice of format: the int8 recorded before the version
  // change is still in force.
  EXPECT_TRUE(index_->use_int8());
  auto conn = inspect(db_);
  EXPECT_TRUE(column(conn, "SELECT id FROM file_chunks").empty());
  EXPECT_TRUE(column(conn, "SELECT file_path FROM file_meta").empty());
  // The full-text table is searched separately because it holds its own index of the words.
  // Emptying file_chunks without carrying the deletes over would leave "growth" findable.
  EXPECT_TRUE(fts_files(conn, "growth").empty());
  // The list is exact, so nothing stored by set_indexed_root above may remain here. model_version
  // now holds the current value, which is what keeps the next opening from wiping again.
  EXPECT_EQ(column(conn, "SELECT key || '=' || value FROM index_meta ORDER BY key"),
            (std::vector<std::string>{"model_id=multilingual-e5-small", "model_version=multilingual-e5-small-v3",
                                      "quantization=int8", "vector_dim=384"}));
  ::testing::internal::CaptureStderr();
  reopen();
  // An empty stderr shows that the version message, and so the rebuild it announces, does not come
  // a second time.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(IndexDatabaseOpen, TwoIndexesShareOneEngineAndHaveTheirOwnConnections) {
  TempDir dir;
  auto a = open_test_index(dir.path() / "a.db");
  auto b = open_test_index(dir.path() / "b.db");
  ASSERT_TRUE(a && b);
  // Loading a model is costly, so both indexes must hand out the very same session. The counts
  // below show that sharing it does not mix their rows.
  EXPECT_EQ(a.value()->embedder().session(), b.value()->embedder().session());
  write_file(dir.path() / "x.txt", "only in a");
  ASSERT_TRUE(a.value()->index_files_batch(plain_items({dir.path() / "x.txt"})));
  EXPECT_EQ(a.value()->get_stats().chunk_count, 1u);
  EXPECT_EQ(b.value()->get_stats().chunk_count, 0u);
}

TEST(IndexDatabaseOpen, AFolderThatCannotHoldTheFileFailsWithTheDatabaseError) {
  TempDir dir;
  auto index = open_test_index(dir.path() / "missing" / "x.db");
  ASSERT_FALSE(index);
  // SQLite creates a missing database file but not a missing parent folder, so its own "unable to
  // open" text has to reach the caller.
  EXPECT_NE(index.error().to_string().find("unable to open database file"), std::string::npos)
      << index.error().to_string();
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(IndexDatabaseOpen, APathThatLooksLikeAUriIsStillAFile) {
  TempDir dir;
  const fs::path cwd = fs::current_path();
  // The name has to start with "file:" to look like a URI, which an absolute path cannot do, so
  // the test opens it relative to the temporary folder. The working directory is put back before
  // the assertions, so a failure does not leave the process in a folder that is about to be
  // deleted.
  fs::current_path(dir.path());
  auto index = open_test_index("file:odd.db?mode=memory");
  fs::current_path(cwd);
  ASSERT_TRUE(index) << outcome(index);
  // Read as a URI, mode=memory would give a database in memory and no file would appear. The
  // literal name on disk proves that the path was taken as it stands.
  EXPECT_TRUE(fs::exists(dir.path() / "file:odd.db?mode=memory"));
}

TEST(DbStats, CountsAClosedDatabaseAndCreatesNothingWhenItIsMissing) {
  TempDir dir;
  const auto missing = dir.path() / "none.db";
  auto none = vector_index::db_stats(missing, platform::host_file_system());
  ASSERT_FALSE(none);
  // A plain SQLite open would have created an empty database here, so counting must not open the
  // file in a way that creates it.
  EXPECT_FALSE(fs::exists(missing));

  const auto db = dir.path() / "some.db";
  {
    auto index = open_test_index(db);
    ASSERT_TRUE(index);
    write_file(dir.path() / "a.txt", "first");
    write_file(dir.path() / "b.txt", "second");
    ASSERT_TRUE(index.value()->index_files_batch(plain_items({dir.path() / "a.txt", dir.path() / "b.txt"})));
  }
  auto counts = vector_index::db_stats(db, platform::host_file_system());
  ASSERT_TRUE(counts) << outcome(counts);
  // Two short files with one chunk each give 2 for both counts.
  EXPECT_EQ(counts.value(), (std::pair<std::uint64_t, std::uint64_t>{2, 2}));
}

// ---- the earlier database name ----

struct DbPathCase {
  const char* name;
  bool legacy;
  bool current;
  // Set just in a case where the earlier file is taken over, which is why the log check at the end
  // of the loop does not ask whether a rename took place.
  bool legacy_wal;
};

TEST(IndexDbPath, TheEarlierDatabaseIsTakenOverOnlyWhenTheNewOneIsAbsent) {
  const DbPathCase cases[] = {
      {"only the earlier file", true, false, false},
      {"the earlier file and its log", true, false, true},
      {"both names", true, true, false},
      {"neither", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const auto legacy = root.path() / ".brevane_vectors.db";
    const auto current = root.path() / ".sorvanta_vectors.db";
    if (c.legacy) write_file(legacy, "legacy");
    if (c.legacy_wal) write_file(root.path() / ".brevane_vectors.db-wal", "log");
    if (c.current) write_file(current, "current");

    // The current name is returned in all four cases, even for "neither", where no file is
    // created.
    EXPECT_EQ(commands::index_db_path(root.path(), platform::host_file_system()), current);

    // For "both names" this is false: 1 && !1. Both files then stay where they are, and the
    // current one keeps its own contents instead of being overwritten by the earlier one.
    const bool renamed = c.legacy && !c.current;
    EXPECT_EQ(fs::exists(legacy), c.legacy && !renamed);
    EXPECT_EQ(fs::exists(current), c.current || renamed);
    if (c.current || renamed) {
      EXPECT_EQ(read_file(current), c.current ? "current" : "legacy");
    }
    // SQLite looks for the log under the database name plus "-wal". A log left under the earlier
    // name would cost the transactions that had not yet been copied into the main file.
    if (c.legacy_wal) {
      EXPECT_EQ(read_file(root.path() / ".sorvanta_vectors.db-wal"), "log");
    }
  }
}

TEST(IndexDbPath, ATakenOverDatabaseOpensWithItsRows) {
  TempDir root;
  {
    auto index = open_test_index(root.path() / ".brevane_vectors.db");
    ASSERT_TRUE(index);
    write_file(root.path() / "a.txt", "kept across the rename");
    ASSERT_TRUE(index.value()->index_files_batch(plain_items({root.path() / "a.txt"})));
  }
  // index_db_path does the rename as a side effect before it returns the path, so the open that
  // follows finds the existing rows. The block above has closed the index by then.
  auto index = open_test_index(commands::index_db_path(root.path(), platform::host_file_system()));
  ASSERT_TRUE(index) << outcome(index);
  EXPECT_EQ(index.value()->get_stats().chunk_count, 1u);
  EXPECT_FALSE(fs::exists(root.path() / ".brevane_vectors.db"));
}

}  // namespace
