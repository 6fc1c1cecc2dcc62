// A writer killed with SIGKILL in the middle of indexing leaves a database that opens, passes
// its integrity checks, answers, and records no file as done without its chunks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/index_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

constexpr const char* kDbVar = "SORVANTA_INDEX_CRASH_DB";

std::string file_text(int round, int file) {
  std::string text;
  for (int line = 0; line < 12; ++line) {
    text += "round " + std::to_string(round) + " file " + std::to_string(file) + " line " + std::to_string(line) +
            " talks about harbours, lighthouses and the tides of the northern sea\n";
  }
  return text;
}

// The child: indexes new and rewritten files in batches until it is killed. Runs only when
// started by the test below (it is disabled otherwise).
TEST(IndexCrashChild, DISABLED_WritesUntilKilled) {
  const char* db_text = std::getenv(kDbVar);
  if (!db_text) GTEST_SKIP();
  const fs::path db = db_text;
  const fs::path folder = db.parent_path() / "files";
  fs::create_directories(folder);
  auto index = open_test_index(db);
  ASSERT_TRUE(index) << outcome(index);
  for (int round = 0;; ++round) {
    std::vector<fs::path> paths;
    for (int f = 0; f < 40; ++f) {
      const auto p = folder / ("f" + std::to_string((round * 40 + f) % 120) + ".txt");
      write_file(p, file_text(round, f));
      set_mtime(p, 1000 + round);
      paths.push_back(p);
    }
    auto done = index.value()->index_files_batch(plain_items(paths));
    ASSERT_TRUE(done) << outcome(done);
    if (round == 0) write_file(db.parent_path() / "ready", "1");
  }
}

TEST(IndexCrash, AKilledWriterLeavesADatabaseThatOpensAndAnswers) {
  TempDir dir;
  const auto db = dir.path() / ".sorvanta_vectors.db";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=IndexCrashChild.DISABLED_WritesUntilKilled";
  const std::string also = "--gtest_also_run_disabled_tests";
  setenv(kDbVar, db.c_str(), 1);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    execl(self.c_str(), self.c_str(), filter.c_str(), also.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  unsetenv(kDbVar);

  // Wait for the first committed batch, then let it run into the middle of later ones.
  for (int i = 0; i < 600 && !fs::exists(dir.path() / "ready"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the writer ended early, status " << status;
  }
  ASSERT_TRUE(fs::exists(dir.path() / "ready"));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  auto index = open_test_index(db);
  ASSERT_TRUE(index) << outcome(index);
  const auto stats = index.value()->get_stats();
  EXPECT_GE(stats.file_count, 40u);
  auto conn = inspect(db);
  EXPECT_EQ(column(conn, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_TRUE(conn.exec("INSERT INTO file_chunks_fts(file_chunks_fts, rank) VALUES ('integrity-check', 1)"))
      << conn.last_error();
  // Every file recorded as done has its chunks, cut from the text it is recorded with.
  EXPECT_TRUE(column(conn,
                     "SELECT m.file_path FROM file_meta m WHERE NOT EXISTS (SELECT 1 FROM file_chunks c "
                     "WHERE c.file_path = m.file_path AND c.content_hash = m.content_hash)")
                  .empty());
  EXPECT_FALSE(fts_files(conn, "lighthouses").empty());
  // And it takes the next batch.
  const auto extra = dir.path() / "files" / "extra.txt";
  write_file(extra, "a new file after the crash about puffins");
  auto more = index.value()->index_files_batch(plain_items({extra}));
  ASSERT_TRUE(more) << outcome(more);
  EXPECT_EQ(fts_files(conn, "puffins"), std::vector<std::string>{extra.string()});
}

}  // namespace
