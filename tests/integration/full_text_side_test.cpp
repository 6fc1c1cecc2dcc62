// The full-text side of the hybrid search against the plain statements it stands for: the
// phrase or keyword MATCH, the substring scan that follows an empty one, and that scan cut
// into rowid ranges. Each answer must be the plain statements' answer, row for row.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/index_fixture.h"
#include "text_util/keywords.h"
#include "vector_index/chars.h"
#include "vector_index/search_query.h"
#include "vector_index/top_ranked.h"

namespace {

using namespace testsupport;
using vector_index::ChunkHit;
using vector_index::sql::Connection;

// One row of a list, all its fields as text.
std::string shown(const ChunkHit& h) {
  return fmt::format("{}#{} {} [{}]", h.file_path, h.chunk_index ? std::to_string(*h.chunk_index) : "meta", h.score,
                     h.preview.value_or("<none>"));
}

// The rows of `sql` with ?1 = `text` and ?2 = `limit` on `conn`, or the error's text.
std::vector<std::string> plain_rows(Connection& conn, const std::string& sql, const std::string& text,
                                    std::size_t limit, bool with_rank) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return {"error: " + stmt.error().to_string()};
  (void)stmt->bind(1, std::string_view(text));
  (void)stmt->bind(2, static_cast<std::int64_t>(limit));
  std::vector<std::string> rows;
  for (;;) {
    auto row = stmt->step();
    if (!row) return {"error: " + row.error().to_string()};
    if (!row.value()) return rows;
    const auto chunk = stmt->column_int(1).value_or(-1);
    ChunkHit hit{stmt->column_text(0).value_or(""),
                 chunk < 0 ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(chunk)),
                 with_rank ? static_cast<float>(stmt->column_double(2).value_or(0)) : 1.0f,
                 stmt->column_text(with_rank ? 3 : 2)};
    rows.push_back(shown(hit));
  }
}

constexpr const char* kMatch =
    "SELECT f.file_path, f.chunk_index, rank, f.content_preview\nFROM file_chunks_fts\n"
    "JOIN file_chunks f ON f.id = file_chunks_fts.rowid\nWHERE file_chunks_fts MATCH ?1\nORDER BY rank\nLIMIT ?2";
constexpr const char* kLike =
    "SELECT file_path, chunk_index, content_preview\nFROM file_chunks\n"
    "WHERE chunk_index >= 0 AND (chunk_text LIKE ?1 OR file_path LIKE ?1)\nLIMIT ?2";

std::vector<std::string> plain_like(Connection& conn, const std::string& text, std::size_t limit) {
  return plain_rows(conn, kLike, vector_index::like_pattern(text), limit, false);
}

// The most characters of any stored path or chunk text. FTS5 matches a phrase inside one
// column's text, so a longer phrase matches no row; SQLite is not asked, as its parsing of a
// phrase costs the square of its length under ASan (minutes for 60,000 characters).
std::size_t longest_stored(Connection& conn) {
  const auto longest = conn.single_count(
      "SELECT max(max(length(chunk_text)), max(length(file_path))) FROM file_chunks");
  return longest ? static_cast<std::size_t>(*longest) : SIZE_MAX;
}

// The full-text side as the plain statements run it: short parts scanned, long ones by
// keywords when there are two or more, else as a phrase; an empty or failing MATCH scanned.
std::vector<std::string> plain_full_text(Connection& conn, const std::string& part, std::size_t limit) {
  const auto text = std::string(vector_index::chars::trim(part));
  if (text.empty()) return {};
  const auto n = vector_index::chars::count(text);
  if (n < 3) return plain_like(conn, text, limit);
  std::string query = vector_index::fts_phrase(text);
  bool longer_than_any_text = n > longest_stored(conn);
  if (n > 12) {
    const auto keywords = text_util::split_keywords(text, 3);
    if (keywords.size() > 1) {
      query = vector_index::fts_any_of(keywords);
      longer_than_any_text = false;
    }
  }
  auto rows = longer_than_any_text ? std::vector<std::string>{} : plain_rows(conn, kMatch, query, limit, true);
  if (rows.empty() || rows.front().starts_with("error: ")) return plain_like(conn, text, limit);
  return rows;
}

std::vector<std::string> shown(const error::AppResult<std::vector<ChunkHit>>& hits) {
  if (!hits) return {"error: " + hits.error().to_string()};
  std::vector<std::string> rows;
  for (const auto& h : hits.value()) rows.push_back(shown(h));
  return rows;
}

class FullTextSide : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    index_->observe_read_statements([this](std::string_view sql) {
      std::lock_guard lock(seen_mutex_);
      seen_.emplace_back(sql);
    });
  }
  void add(Connection& conn, const std::string& path, int chunk, const std::string& text) {
    ASSERT_TRUE(
        conn.run_cached("INSERT INTO file_chunks (file_path, chunk_index, vector, content_hash, modified_at,"
                        " file_size, indexed_at, file_type, content_preview, chunk_text)"
                        " VALUES (?1, ?2, zeroblob(384), 'h', 1, 1, 1, 'txt', ?3, ?4)",
                        path, chunk, "preview of " + path, text));
  }
  // How many statements seen since the last call hold `needle`.
  std::size_t seen_holding(std::string_view needle) {
    std::lock_guard lock(seen_mutex_);
    const auto n = std::count_if(seen_.begin(), seen_.end(),
                                 [&](const std::string& sql) { return sql.find(needle) != std::string::npos; });
    seen_.clear();
    return static_cast<std::size_t>(n);
  }

  std::mutex seen_mutex_;
  std::vector<std::string> seen_;
};

TEST_F(FullTextSide, EveryQueryAnswersAsThePlainStatementsAndScansOnlyWhenItCanFind) {
  {
    auto conn = inspect(db_);
    add(conn, "/d/fluss.txt", 0, "Über den Fluss gehen wir morgen früh");
    add(conn, "/d/greek.txt", 0, "ΑΒΓΔ στο σπίτι");
    add(conn, "/d/strasse.txt", 0, "die Straße am Fluss");
    add(conn, "/d/percent.txt", 0, "100% sure_thing with big cat and say \"hi\" now");
    add(conn, "/d/perro.txt", 0, "el amor de mi perro");
    add(conn, "/d/perro.txt", 1, "el perro y el amor");
    add(conn, "/d/会议.txt", 0, "第三季度预算会议纪要");
    add(conn, "/d/Quarterly Report.txt", 0, "nothing about it here");
    add(conn, "/d/scan.pdf", -1, "Author: Jane Doe; Title: Invoice zebra");
    add(conn, "/d/scan.pdf", 0, "page text of the invoice");
    add(conn, "/d/ab.txt", 0, "ab ba AB");
  }
  struct Case {
    std::string query;
    bool scans;  // the substring scan runs
  };
  const std::vector<Case> cases = {
      {"über den", false},                 // found by MATCH (case folded beyond ASCII)
      {"ÜBER", false},                     // MATCH folds Ü, LIKE would not
      {"αβγ", false},                      // the same in Greek
      {"STRASSE", false},                  // found nowhere, no scan
      {"quixblor", false},                 // found nowhere
      {"amor perro", false},               // both words stored, never side by side
      {"zentwyk vroqmund", false},         // long, two keywords found nowhere
      {"jane doe", false},                 // only in the metadata row: MATCH finds it
      {"zebra jane invoice", false},       // long, keywords in the metadata row and a chunk
      {"quarterly report", false},         // long, keywords only in a path
      {"FLUSS gehen", false},              // ASCII case
      {"会议", true},                      // two characters: scanned at once
      {"ab", true},                        // two characters
      {"预算会议", false},                 // four CJK characters, found
      {"鳄鱼熊猫", false},                 // four CJK characters, found nowhere
      {"10%0", true},                      // % dropped by the scan: finds "100"
      {"100%", false},                     // found by MATCH
      {"big_cat", true},                   // _ a blank in the scan: finds "big cat"
      {"sure_thing", false},               // found by MATCH
      {"say \"hi\"", true},                // the phrase has blanks for quotes, the scan has quotes
      {"zzz\"q", true},                    // a quote, found nowhere: still scanned
      {"qq_zz", true},                     // an underscore, found nowhere: still scanned
      {"no%where", true},                  // a percent, found nowhere: still scanned
      {"100%% sure_thing zz", false},      // long, keywords 100 and sure and thing: MATCH finds
      {"nowhere_to be%found", false},      // long, keywords found nowhere: % and _ split keywords
      {std::string("abc\0def", 7), true},  // a NUL ends LIKE's pattern early
      {std::string(60000, 'x'), true},     // a pattern over SQLite's limit: the scan fails
  };
  auto conn = inspect(db_);
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{30}}) {
    for (const auto& c : cases) {
      const auto label = c.query.size() > 40 ? c.query.substr(0, 10) + "..." : c.query;
      seen_holding("");
      const auto got = shown(index_->fts_search(c.query, limit));
      EXPECT_EQ(got, plain_full_text(conn, c.query, limit)) << label << " limit " << limit;
      // A limit of 0 empties every MATCH, so a part with %, _ or " is scanned then too.
      const bool scans = c.scans || (limit == 0 && c.query.find_first_of("%_\"") != std::string::npos &&
                                     vector_index::chars::count(c.query) <= 12);
      EXPECT_EQ(seen_holding("LIKE ?1") > 0, scans) << label << " limit " << limit;
    }
  }
}

// `n` letters of a fixed pseudo-random run, from the `seed`th on: one long word, no stop word.
std::string letters(std::size_t n, unsigned seed) {
  std::string word;
  for (std::uint32_t x = seed * 2654435761u + 1; word.size() < n;) {
    x = x * 1103515245u + 12345u;
    word += static_cast<char>('a' + (x >> 16) % 26);
  }
  return word;
}

TEST_F(FullTextSide, LongTermIsSentWholeOnlyWhenARowCanHoldIt) {
  const std::string held = letters(100, 1), once_held = letters(300, 2), unheld = letters(300, 3);
  const std::string probe_only = letters(100, 4);
  {
    auto conn = inspect(db_);
    add(conn, "/d/held.txt", 0, "before " + held + " after");
    add(conn, "/d/twice.txt", 0, held + " and " + held);
    add(conn, "/d/start.txt", 0, once_held.substr(0, 100));                       // its start, too short
    add(conn, "/d/long row.txt", 0, probe_only.substr(0, 80) + letters(400, 5));  // long enough, not it
    add(conn, "/d/budget.txt", 0, "the budget for travel");
  }
  const struct {
    std::string query;
    bool sent_whole;  // the full MATCH statement runs
  } cases[] = {
      {held, true},                       // held by two rows
      {once_held, false},                 // only its start is stored, in a shorter row
      {probe_only, true},                 // its start is in a row long enough to hold it
      {held + " " + unheld, true},        // keywords: the unheld one is left out
      {"budget " + unheld, true},         // a short keyword is always sent
      {unheld + " " + once_held, false},  // no keyword can be held
      {std::string(1000, 'x'), false},    // nothing holds its start
  };
  auto conn = inspect(db_);
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{30}}) {
    for (const auto& c : cases) {
      const auto label = c.query.substr(0, 12) + "... limit " + std::to_string(limit);
      seen_holding("");
      EXPECT_EQ(shown(index_->fts_search(c.query, limit)), plain_full_text(conn, c.query, limit)) << label;
      // No row is asked for with a limit of 0.
      EXPECT_EQ(seen_holding("matched_terms(") > 0, c.sent_whole && limit > 0) << label;
    }
  }
}

TEST_F(FullTextSide, ScanInRowidRangesKeepsTheScansRowsAndOrder) {
  {
    auto conn = inspect(db_);
    ASSERT_TRUE(conn.exec("BEGIN"));
    for (int i = 0; i < 400; ++i) {
      const std::string word = i % 7 == 0 ? "common" : (i == 391 ? "rare" : "filler");
      add(conn, fmt::format("/d/f{}.txt", i / 3), i % 3 == 2 ? -1 : i % 3, fmt::format("row {} {} text", i, word));
      if (i % 50 == 0) ASSERT_TRUE(conn.exec(fmt::format("DELETE FROM file_chunks WHERE id = {}", i / 2 + 1)));
    }
    add(conn, "/d/rare path.txt", 0, "nothing");
    ASSERT_TRUE(conn.exec("COMMIT"));
  }
  index_->set_scan_range_rows(16);
  auto conn = inspect(db_);
  for (const std::string text : {"common", "rare", "nowhere", "ROW 1", "rare path", "f1", "%", "_"}) {
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{23}, SIZE_MAX}) {
      seen_holding("");
      EXPECT_EQ(shown(index_->like_search(text, limit)), plain_like(conn, text, limit)) << text << " " << limit;
      EXPECT_GE(seen_holding("id BETWEEN ?3 AND ?4"), 2u) << text << " " << limit;
    }
  }
}

TEST_F(FullTextSide, CommitDuringTheRangesFallsBackToTheOneStatement) {
  {
    auto conn = inspect(db_);
    ASSERT_TRUE(conn.exec("BEGIN"));
    for (int i = 0; i < 200; ++i) add(conn, fmt::format("/d/f{}.txt", i), 0, "an old line");
    ASSERT_TRUE(conn.exec("COMMIT"));
  }
  index_->set_scan_range_rows(16);
  auto writer = inspect(db_);
  std::atomic<bool> written = false;
  // The first range to start writes a row past every range's end, as a build would.
  index_->observe_read_statements([&](std::string_view sql) {
    if (sql.find("BETWEEN") == std::string_view::npos || written.exchange(true)) return;
    add(writer, "/d/new.txt", 0, "a new line");
  });
  const auto got = shown(index_->like_search("line", SIZE_MAX));
  ASSERT_TRUE(written);
  ASSERT_EQ(got.size(), 201u);
  EXPECT_EQ(got.back(), "/d/new.txt#0 1 [preview of /d/new.txt]");
}

// Words of the ranked rows: common ones in most rows, rare ones in a few, and rows that repeat
// another row's text so that ranks tie.
std::string ranked_row_text(int i) {
  static const char* const kWords[] = {"river", "budget", "garden", "meeting", "invoice", "travel", "contract"};
  if (i % 9 == 4) return ranked_row_text(i - 1);  // the same text: the same rank
  std::string text;
  for (int w = 0; w < 3 + i % 5; ++w) text += std::string(kWords[(i * 7 + w * w) % 7]) + (w % 3 ? " " : ", ");
  if (i % 13 == 0) text += "rare zebra ";
  if (i % 17 == 0) text += "riverbank rivers ";
  return text + "row";
}

TEST_F(FullTextSide, RankedMatchKeepsTheStatementsRowsRanksAndOrder) {
  {
    auto conn = inspect(db_);
    ASSERT_TRUE(conn.exec("BEGIN"));
    for (int i = 0; i < 400; ++i) {
      add(conn, fmt::format("/d/f{}.txt", i / 3), i % 3 == 2 ? -1 : i % 3, ranked_row_text(i));
      if (i % 50 == 0) {
        ASSERT_TRUE(conn.exec(fmt::format("DELETE FROM file_chunks WHERE id = {}", i / 2 + 1)));
      }
    }
    add(conn, "/d/river budget.txt", 0, "nothing here");
    // A full-text row with no chunk row: it counts in its phrases' rows, the join leaves it out.
    ASSERT_TRUE(conn.exec(
        "INSERT INTO file_chunks_fts(rowid, file_path, chunk_text) VALUES (100000, '/d/gone.txt', 'zebra quagga')"));
    ASSERT_TRUE(conn.exec("COMMIT"));
  }
  auto conn = inspect(db_);
  const std::vector<std::vector<std::string>> queries = {
      {"river"},
      {"budget garden"},
      {"nowhere"},
      {"rare zebra"},
      {"river", "budget", "meeting", "zebra"},
      {"invoice", "travel", "contract", "garden", "riverbank", "quagga"},
      {"zebra", "rivers"},
      {"nowhere", "nothing"},
      {"d/f1", "row"},
      {"river", "river", "ver"},
  };
  for (const auto& terms : queries) {
    const auto query = vector_index::fts_any_of(terms);
    for (const std::size_t limit : {std::size_t{1}, std::size_t{5}, std::size_t{23}, std::size_t{150}, SIZE_MAX}) {
      seen_holding("");
      EXPECT_EQ(shown(index_->fts_match_search(terms, limit)), plain_rows(conn, kMatch, query, limit, true))
          << query << " " << limit;
      EXPECT_EQ(seen_holding("matched_terms("), 1u) << query << " " << limit;
    }
  }
  // The orphan row ranks first: the statement, which skips it, answers.
  EXPECT_EQ(shown(index_->fts_match_search({"quagga"}, 3)),
            plain_rows(conn, kMatch, vector_index::fts_phrase("quagga"), 3, true));
}

TEST_F(FullTextSide, RankedMatchRunsAsTheStatementWhenTheTableRanksItsOwnWay) {
  {
    auto conn = inspect(db_);
    ASSERT_TRUE(conn.exec("BEGIN"));
    for (int i = 0; i < 200; ++i) add(conn, fmt::format("/d/f{}.txt", i), 0, ranked_row_text(i));
    ASSERT_TRUE(conn.exec("INSERT INTO file_chunks_fts(file_chunks_fts, rank) VALUES ('rank', 'bm25(10.0, 1.0)')"));
    ASSERT_TRUE(conn.exec("COMMIT"));
  }
  auto conn = inspect(db_);
  const std::vector<std::string> terms = {"river", "zebra", "travel"};
  seen_holding("");
  EXPECT_EQ(shown(index_->fts_match_search(terms, 30)),
            plain_rows(conn, kMatch, vector_index::fts_any_of(terms), 30, true));
  EXPECT_EQ(seen_holding("matched_terms("), 0u);
}

// The best rowids and their ranks, bit for bit, against "ORDER BY rank LIMIT" on rows of words
// drawn by a Zipf law (so most rows of a question hold only common words and are passed over),
// with lengths that vary, questions of one to six words and limits from one row to all.
TEST_F(FullTextSide, TopRankedRowidsAreTheRankedStatementsBitForBit) {
  std::mt19937 random(20261217);
  const auto word = [&](double skew) {
    // Word k with a chance falling as 1 / (k + 1)^skew, over 300 words.
    static const std::vector<std::string> words = [] {
      std::vector<std::string> w;
      for (int k = 0; k < 300; ++k) w.push_back(fmt::format("w{}x{}", k, k % 7));
      return w;
    }();
    std::uniform_real_distribution<double> u(0, 1);
    return words[static_cast<std::size_t>(std::pow(301.0, std::pow(u(random), skew))) - 1];
  };
  {
    auto conn = inspect(db_);
    ASSERT_TRUE(conn.exec("BEGIN"));
    for (int i = 0; i < 3000; ++i) {
      std::string text;
      const int n = 3 + static_cast<int>(random() % 60);
      for (int w = 0; w < n; ++w) text += word(2.0) + " ";
      add(conn, fmt::format("/z/f{}.txt", i), 0, i % 11 == 5 ? "w0x0 w1x1" : text);  // ties among the short ones
    }
    ASSERT_TRUE(conn.exec("COMMIT"));
  }
  auto conn = inspect(db_);
  ASSERT_TRUE(vector_index::add_matched_terms(conn));
  const auto statement = [&](const std::string& query, std::size_t limit) {
    std::vector<std::string> rows;
    auto stmt = conn.prepare(
        "SELECT rowid, rank FROM file_chunks_fts WHERE file_chunks_fts MATCH ?1 ORDER BY rank LIMIT ?2");
    EXPECT_TRUE(stmt && stmt->bind(1, std::string_view(query)) &&
                stmt->bind(2, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX))));
    for (;;) {
      if (!stmt) break;
      auto row = stmt->step();
      if (!row || !row.value()) break;
      const double rank = stmt->column_double(1).value_or(0);
      std::uint64_t bits = 0;
      std::memcpy(&bits, &rank, sizeof bits);
      rows.push_back(fmt::format("{} {:x}", stmt->column_int(0).value_or(-1), bits));
    }
    return rows;
  };
  const auto ours = [&](const std::vector<std::string>& terms, std::size_t limit) {
    std::vector<std::string> rows;
    const auto best = vector_index::top_ranked_rowids(conn, terms, limit);
    if (!best) return std::vector<std::string>{"error: " + best.error().to_string()};
    for (const auto& row : best.value()) {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &row.rank, sizeof bits);
      rows.push_back(fmt::format("{} {:x}", row.rowid, bits));
    }
    return rows;
  };
  for (int q = 0; q < 64; ++q) {
    std::vector<std::string> words;
    const int n = q < 60 ? 1 + q % 6 : 20 * (q - 59);  // the last four: 20 to 80 words
    for (int w = 0; w < n; ++w) words.push_back(word(q % 2 ? 1.0 : 3.0));
    const auto query = vector_index::fts_any_of(words);
    for (const std::size_t limit : {std::size_t{1}, std::size_t{10}, std::size_t{150}, SIZE_MAX}) {
      const auto expected = statement(query, limit);
      ASSERT_EQ(ours(words, limit), expected) << query << " " << limit;
    }
  }
}

// A kept row whose size FTS5 cannot read: the lookup gives way to the statement, which fails
// on it as it always did (the caller then scans).
TEST_F(FullTextSide, RankedMatchOverADamagedRowSizeAnswersAsTheStatement) {
  for (const char* damage : {"X''", "X'03'", "X'030201'", "X'8080808008'"}) {
    SCOPED_TRACE(damage);
    {
      auto conn = inspect(db_);
      ASSERT_TRUE(conn.exec("DELETE FROM file_chunks"));
      add(conn, "/d/a.txt", 0, "river river river");
      add(conn, "/d/b.txt", 0, "river and a garden and more words here");
      const auto id = conn.single_count("SELECT id FROM file_chunks WHERE file_path = '/d/a.txt'");
      ASSERT_TRUE(id);
      ASSERT_TRUE(conn.exec(fmt::format("UPDATE file_chunks_fts_docsize SET sz = {} WHERE id = {}", damage, *id)));
    }
    auto conn = inspect(db_);
    const auto plain = plain_rows(conn, kMatch, vector_index::fts_phrase("river"), 5, true);
    ASSERT_FALSE(plain.empty());
    ASSERT_TRUE(plain.front().starts_with("error: ")) << plain.front();
    const auto got = shown(index_->fts_match_search({"river"}, 5));
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got.front().starts_with("error: ")) << got.front();
  }
}

TEST_F(FullTextSide, ReadConnectionIsMemoryMapped) {
  const auto mapped = index_->with_read_connection(
      [](Connection& conn) { return conn.single_count("PRAGMA mmap_size"); });
  ASSERT_TRUE(mapped);
  EXPECT_GT(*mapped, 0);
}

}  // namespace
