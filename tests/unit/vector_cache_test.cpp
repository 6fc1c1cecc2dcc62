// The in-memory vector scan: on several threads it finds exactly what a plain scan finds,
// ties keeping the first row of a file.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <random>

#include "support/temp_home.h"
#include "vector_index/vector_blob.h"
#include "vector_index/vector_cache.h"

namespace {

using vector_index::VectorCache;
namespace sql = vector_index::sql;

TEST(VectorCache, ThreadedScanEqualsPlainScan) {
  testsupport::TempDir dir{"sorvanta-vcache"};
  auto conn = sql::Connection::open(dir.path() / "v.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn);
  ASSERT_TRUE(conn->exec("CREATE TABLE file_chunks (file_path TEXT, chunk_index INTEGER, vector BLOB)"));
  // A fixed seed gives the same rows on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(-40, 40);
  std::vector<std::tuple<std::string, std::int64_t, std::vector<std::uint8_t>>> rows;
  for (int i = 0; i < 90000; ++i) {
    std::vector<std::uint8_t> blob(16);
    for (auto& b : blob) b = static_cast<std::uint8_t>(static_cast<std::int8_t>(byte(random)));
    // Row i - 700 belongs to the same file, one chunk earlier. Row 776, for example, copies row
    // 76: both are /f76, with chunks 1 and 0.
    if (i % 97 == 0 && i >= 700) blob = std::get<2>(rows[i - 700]);  // a tie within the file
    // Chunk numbers reach 128 at most, so subtracting 1000 makes them negative. As 700 is a
    // multiple of 5, this hits every row of a file or none.
    rows.emplace_back("/f" + std::to_string(i % 700), i / 700 - (i % 5 == 0 ? 1000 : 0), blob);
  }
  // One transaction for all rows spares a commit per insert.
  ASSERT_TRUE(conn->exec("BEGIN"));
  for (const auto& [path, chunk, blob] : rows)
    ASSERT_TRUE(conn->run_cached("INSERT INTO file_chunks VALUES (?1, ?2, ?3)", path, chunk, blob));
  ASSERT_TRUE(conn->exec("COMMIT"));

  const std::vector<float> query(16, 0.25f);
  std::map<std::string, std::pair<std::uint32_t, float>> expected;
  for (const auto& [path, chunk, blob] : rows) {
    // Rows with negative chunk numbers must not be found, so a fifth of the files never appear.
    if (chunk < 0) continue;
    const float score = vector_index::blob_dot(blob, query, true);
    if (score < 0.05f) continue;
    auto it = expected.find(path);
    // Strictly greater, so on a tie the earlier row stays.
    if (it == expected.end() || score > it->second.second) expected[path] = {static_cast<std::uint32_t>(chunk), score};
  }
  VectorCache cache;
  ASSERT_TRUE(cache.refresh(*conn));
  std::map<std::string, std::pair<std::uint32_t, float>> found;
  for (const auto& hit : cache.best_per_file(query, true, 0.05f)) found[hit.file_path] = {*hit.chunk_index, hit.score};
  // Scores are compared exactly, without a tolerance.
  EXPECT_EQ(found, expected);
}

}  // namespace
