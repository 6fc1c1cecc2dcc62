// The in-memory vector scan against a plain scan of the table: the same files, the same chunk
// per file (ties keep the first row) and scores with the same bits, for int8 and float32
// vectors of every length, zero vectors, NaN and a query shorter or longer than the vectors.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "support/temp_home.h"
#include "vector_index/lane_dot.h"
#include "vector_index/vector_blob.h"
#include "vector_index/vector_cache.h"

namespace {

using vector_index::VectorCache;
namespace sql = vector_index::sql;

// A row without a vector is bound as NULL by `table_of` and scored as an empty blob by
// `plain_scan`, so the two scans meet on that case too.
struct StoredRow {
  std::string path;
  std::int64_t chunk;
  std::optional<std::vector<std::uint8_t>> vector;  // none: NULL
};

// Per file: (chunk, score bits).
using Found = std::map<std::string, std::pair<std::uint32_t, std::uint32_t>>;

// The scan as the table reads: rows in order, each scored by `blob_dot`.
Found plain_scan(const std::vector<StoredRow>& rows, const std::vector<float>& query, bool use_int8, float floor) {
  std::map<std::string, std::pair<std::uint32_t, float>> best;
  for (const auto& row : rows) {
    // Metadata rows have to go before the cast to uint32 below, where -1000 would wrap to a huge
    // chunk index.
    if (row.chunk < 0) continue;
    const float score = vector_index::blob_dot(row.vector.value_or(std::vector<std::uint8_t>{}), query, use_int8);
    // Written as a negated `>=` so that a NaN score is dropped as well; `score < floor` is false
    // for NaN and would let it through.
    if (!(score >= floor)) continue;
    auto it = best.find(row.path);
    // The strict `>` lets the first row win a tie: if chunks 0 and 1 of a file both score 0.8,
    // chunk 0 stays.
    if (it == best.end() || score > it->second.second) best[row.path] = {static_cast<std::uint32_t>(row.chunk), score};
  }
  Found found;
  // Bits are compared, not floats, so 0.0 and -0.0 count as different and a last-place rounding
  // difference fails the test.
  for (const auto& [path, hit] : best) found[path] = {hit.first, std::bit_cast<std::uint32_t>(hit.second)};
  return found;
}

// The scan may report a file just once. Emplacing into the map and checking the result exposes a
// repeat, which plain assignment would hide.
Found cached_scan(VectorCache& cache, const std::vector<float>& query, float floor) {
  Found found;
  for (const auto& hit : cache.best_per_file(query, floor)) {
    EXPECT_TRUE(
        found.emplace(hit.file_path, std::pair{*hit.chunk_index, std::bit_cast<std::uint32_t>(hit.score)}).second)
        << hit.file_path << " twice";
  }
  return found;
}

// Inserts in the order of `rows`, so ascending rowids follow the vector's order; the tie rule
// depends on that. The connection comes back open, for the caller to scan or to write through.
sql::Connection table_of(const std::filesystem::path& db, const std::vector<StoredRow>& rows) {
  auto conn = sql::Connection::open(db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(conn);
  EXPECT_TRUE(conn->exec("CREATE TABLE file_chunks (file_path TEXT, chunk_index INTEGER, vector BLOB)"));
  // One transaction for all the rows; otherwise each of the thousands of inserts would be a commit
  // of its own.
  EXPECT_TRUE(conn->exec("BEGIN"));
  for (const auto& [path, chunk, vector] : rows) {
    if (vector) EXPECT_TRUE(conn->run_cached("INSERT INTO file_chunks VALUES (?1, ?2, ?3)", path, chunk, *vector));
    else EXPECT_TRUE(conn->run_cached("INSERT INTO file_chunks VALUES (?1, ?2, NULL)", path, chunk));
  }
  EXPECT_TRUE(conn->exec("COMMIT"));
  return std::move(conn).value();
}

// The norm is summed in double and narrowed only after the division. With `dims` 0 the result is
// empty and nothing is divided by the zero norm.
std::vector<float> unit_vector(std::mt19937& random, std::size_t dims) {
  std::normal_distribution<float> normal;
  std::vector<float> v(dims);
  double norm = 0;
  for (auto& x : v) {
    x = normal(random);
    norm += double(x) * x;
  }
  for (auto& x : v) x = static_cast<float>(x / std::sqrt(norm));
  return v;
}

// The floor steers what a case covers: -2 lies below and 2 above the range of a dot product of
// unit vectors, so one keeps every comparable score and the other none.
struct ScanCase {
  const char* name;
  bool use_int8;
  std::vector<std::size_t> dims;  // vector lengths, taken in turn (a blob's byte count for int8)
  std::size_t query_dims;
  std::size_t rows;
  float floor;
};

// Rows of `c.dims` lengths over a few hundred files: unit vectors (near the query for some),
// a tie inside a file every 37 rows (an earlier chunk's vector again), zero vectors, a NaN
// component, a NULL vector, blobs with trailing bytes and metadata rows below index 0.
std::vector<StoredRow> rows_for(const ScanCase& c, const std::vector<float>& query, std::mt19937& random) {
  std::vector<StoredRow> rows;
  // About twelve rows per file: 5000 rows give 416 files. Row i belongs to file i % 416 as chunk i
  // / 416, so row 420 is chunk 1 of /docs/f4 and a file's rows lie far apart in the table.
  const std::size_t files = std::max<std::size_t>(c.rows / 12, 1);
  for (std::size_t i = 0; i < c.rows; ++i) {
    const std::size_t dims = c.dims[i % c.dims.size()];
    auto v = unit_vector(random, dims);
    // For equal lengths the dot product with the query becomes 0.6 * (v·q) + 0.8, about 0.8 for an
    // unrelated v, which clears the 0.3 floor. With unequal lengths only the shared leading
    // components are mixed.
    if (i % 5 == 0)
      for (std::size_t d = 0; d < std::min(dims, query.size()); ++d) v[d] = 0.6f * v[d] + 0.8f * query[d];
    auto blob = vector_index::vector_to_blob(v, c.use_int8);
    if (i % 41 == 0) blob.assign(blob.size(), 0);
    // Only float32 can hold a NaN. This replaces the zero vector above when i is a multiple of
    // both 41 and 53.
    if (!c.use_int8 && i % 53 == 0 && dims > 0) {
      const float nan = std::numeric_limits<float>::quiet_NaN();
      blob = vector_index::vector_to_blob(std::vector<float>(dims, nan), false);
    }
    if (!c.use_int8 && i % 59 == 0) blob.push_back(0x7f);  // a trailing byte no float fills
    const std::string path = "/docs/f" + std::to_string(i % files);
    // The quotient stays at 12 or less for these cases, so subtracting 1000 makes the index
    // negative every time.
    const auto chunk = static_cast<std::int64_t>(i / files) - (i % 29 == 0 ? 1000 : 0);
    // Row i - files is the same file's previous chunk: with 416 files, row 444 copies row 28,
    // giving /docs/f28 equal vectors in chunks 0 and 1. It comes after the other edits, which
    // would otherwise break the tie. If the earlier vector is NULL, the row keeps its own.
    if (i % 37 == 0 && i >= files) blob = rows[i - files].vector.value_or(blob);
    rows.push_back(StoredRow{path, chunk, i % 97 == 3 ? std::nullopt : std::optional(blob)});
  }
  return rows;
}

TEST(VectorCache, ScoresAndChoicesAreThePlainScansBitForBit) {
  const std::vector<ScanCase> cases = {
      {"int8 model length", true, {384}, 384, 5000, 0.3f},
      {"float32 model length", false, {384}, 384, 5000, 0.3f},
      {"int8 odd length", true, {17}, 17, 9000, -0.2f},
      {"float32 odd length", false, {17}, 17, 9000, -0.2f},
      {"int8 mixed lengths", true, {0, 1, 7, 16, 31, 384}, 384, 4000, -1.0f},
      {"float32 mixed lengths", false, {0, 3, 15, 33, 384}, 384, 4000, -1.0f},
      {"query shorter than the vectors", false, {40}, 23, 3000, 0.0f},
      {"query longer than the vectors", true, {23}, 40, 3000, 0.0f},
      {"every row above the floor", true, {9}, 9, 2100, -2.0f},
      {"no row above the floor", false, {9}, 9, 500, 2.0f},
  };
  testsupport::TempDir dir{"sorvanta-vcache"};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded by the case's position, so a failure repeats exactly. The query is drawn before the
    // rows from the same generator; swapping the two changes the data.
    std::mt19937 random(11 + n);
    const auto query = unit_vector(random, c.query_dims);
    const auto rows = rows_for(c, query, random);
    auto conn = table_of(dir.path() / ("v" + std::to_string(n++) + ".db"), rows);
    VectorCache cache;
    ASSERT_TRUE(cache.refresh(conn, c.use_int8));
    const auto expected = plain_scan(rows, query, c.use_int8, c.floor);
    EXPECT_EQ(cached_scan(cache, query, c.floor), expected);
    // Two empty maps would also compare equal, so the cases with a negative floor must find
    // something.
    if (c.floor < 0) {
      EXPECT_GT(expected.size(), 0u);
    }
  }
}

// The cache reads through one connection while another commits. Each step changes either the table
// or the requested format, then refreshes and checks that nothing of the former state remains.
TEST(VectorCache, FollowsCommitsOfAnotherConnectionAndTheFormatAskedFor) {
  testsupport::TempDir dir{"sorvanta-vcache"};
  // With this query the score is just the vector's first component, so the expected values can be
  // worked out by hand.
  const std::vector<float> query = {1, 0, 0, 0};
  const auto blob = [](std::vector<float> v, bool int8) { return vector_index::vector_to_blob(v, int8); };
  auto writer = table_of(dir.path() / "v.db", {{"/a", 0, blob({0.5f, 0, 0, 0}, true)}});
  auto reader = sql::Connection::open(dir.path() / "v.db", SQLITE_OPEN_READONLY);
  ASSERT_TRUE(reader);
  VectorCache cache;
  ASSERT_TRUE(cache.refresh(*reader, true));
  EXPECT_EQ(cached_scan(cache, query, 0).size(), 1u);

  // The bytes are 127, 0, 0, 0 as int8; the first is the largest int8 value and is expected to
  // score exactly 1.0 below.
  ASSERT_TRUE(writer.exec("INSERT INTO file_chunks VALUES ('/b', 0, x'7f000000')"));
  ASSERT_TRUE(cache.refresh(*reader, true));
  EXPECT_EQ(cache.size(), 2u);
  ASSERT_TRUE(writer.exec("DELETE FROM file_chunks WHERE file_path = '/a'"));
  ASSERT_TRUE(cache.refresh(*reader, true));
  EXPECT_EQ(cached_scan(cache, query, 0), (Found{{"/b", {0, std::bit_cast<std::uint32_t>(1.0f)}}}));

  // The same bytes read as float32: four bytes, one float (127 × 2^-149, a subnormal).
  ASSERT_TRUE(cache.refresh(*reader, false));
  // Nothing was committed since the previous refresh; only the format flag differs, and that alone
  // must change how the stored bytes are read.
  EXPECT_EQ(cached_scan(cache, query, 0), (Found{{"/b", {0, std::bit_cast<std::uint32_t>(127 * 0x1p-149f)}}}));

  ASSERT_TRUE(writer.exec("DELETE FROM file_chunks"));
  ASSERT_TRUE(cache.refresh(*reader, false));
  EXPECT_EQ(cache.size(), 0u);
  // The floor of -1 would admit a leftover zero or positive score, so an empty result shows that
  // the rows are gone.
  EXPECT_TRUE(cached_scan(cache, query, -1).empty());
}

// The lane kernels score `kLanes` vectors at once. Both the default and the portable form must
// match each other and `blob_dot` on each vector taken alone, bit for bit.
TEST(LaneDot, EachLaneIsThePlainLoopOfItsVectorInEveryForm) {
  std::mt19937 random(5);
  // Drawn as int and narrowed later, because the standard does not allow a character-sized type
  // for this distribution. The range includes -128, which has no positive counterpart in int8.
  std::uniform_int_distribution<int> byte(-128, 127);
  std::normal_distribution<float> normal;
  // Length 0 checks the empty sum; 1, 5 and 383 are odd, so they leave a remainder in any loop
  // that takes components in even-sized steps.
  for (std::size_t dims : {0u, 1u, 2u, 5u, 64u, 383u, 384u}) {
    std::vector<float> query(dims);
    for (auto& q : query) q = normal(random);
    // Vectors are interleaved: component d of a lane sits at d * kLanes + lane, so all lanes'
    // first components come first, then all the second ones.
    std::vector<std::int8_t> bytes(dims * vector_index::kLanes);
    std::vector<float> floats(dims * vector_index::kLanes);
    for (auto& b : bytes) b = static_cast<std::int8_t>(byte(random));
    for (auto& f : floats) f = normal(random) * 1e-3f;
    float out8[vector_index::kLanes], out32[vector_index::kLanes], portable8[vector_index::kLanes],
        portable32[vector_index::kLanes];
    vector_index::lane_dot_int8(bytes.data(), query.data(), dims, out8);
    vector_index::lane_dot_f32(floats.data(), query.data(), dims, out32);
    vector_index::lane_dot_int8_portable(bytes.data(), query.data(), dims, portable8);
    vector_index::lane_dot_f32_portable(floats.data(), query.data(), dims, portable32);
    for (std::size_t lane = 0; lane < vector_index::kLanes; ++lane) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(portable8[lane]), std::bit_cast<std::uint32_t>(out8[lane]));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(portable32[lane]), std::bit_cast<std::uint32_t>(out32[lane]));
      std::vector<std::uint8_t> blob8;
      std::vector<float> row32;
      // Gathers one lane back into a contiguous vector, the layout `blob_dot` reads.
      for (std::size_t d = 0; d < dims; ++d) {
        blob8.push_back(static_cast<std::uint8_t>(bytes[d * vector_index::kLanes + lane]));
        row32.push_back(floats[d * vector_index::kLanes + lane]);
      }
      EXPECT_EQ(std::bit_cast<std::uint32_t>(out8[lane]),
                std::bit_cast<std::uint32_t>(vector_index::blob_dot(blob8, query, true)))
          << dims << " lane " << lane;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(out32[lane]),
                std::bit_cast<std::uint32_t>(
                    vector_index::blob_dot(vector_index::vector_to_blob(row32, false), query, false)))
          << dims << " lane " << lane;
    }
  }
}

}  // namespace
