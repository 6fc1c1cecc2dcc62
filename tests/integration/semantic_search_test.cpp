// The hybrid search and `semantic_search` over an index built with the tiny model.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <span>

#include "commands/index/semantic_search.h"
#include "support/index_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using vector_index::SearchResult;

// Each test pairs real files and a real index with a query encoder it can swap, so the vector side
// can be steered or switched off while full-text search keeps working on the query's words.
class SemanticSearch : public IndexTest {
 protected:
  fs::path file(const std::string& name, const std::string& text) {
    const auto p = dir_.path() / name;
    write_file(p, text);
    return p;
  }
  // A failed ASSERT here returns from this helper only. The calling test carries on, so later
  // checks may fail as a consequence.
  void index(const std::vector<fs::path>& paths) {
    auto r = index_->index_files_batch(plain_items(paths));
    ASSERT_TRUE(r) << outcome(r);
  }
  // A function that returns a value can't use ASSERT, so a failed search is recorded and yields an
  // empty list. Callers check the size before they index into it.
  std::vector<SearchResult> search(const std::string& query, std::size_t n = 10) {
    auto r = index_->search(query, n);
    EXPECT_TRUE(r) << query << ": " << outcome(r);
    return r ? r.value() : std::vector<SearchResult>{};
  }
  // Goes through the command rather than the index, so its own handling, such as dropping files
  // gone from disk, is covered too. Names keep the order of the results.
  std::vector<std::string> entry_names(const std::string& query, std::size_t n = 50) {
    auto r = commands::semantic_search({index_}, query, n, platform::host_file_system());
    EXPECT_TRUE(r) << outcome(r);
    std::vector<std::string> names;
    if (r)
      for (const auto& e : r.value()) names.push_back(e.name);
    return names;
  }
  // The stored vector of a file's first chunk, decoded, as the planted query embedding.
  void plant_query_like(const fs::path& doc_text_source) {
    // The argument is the passage text itself: it is typed as a path, but only its string() is
    // used and no file is opened.
    auto stored = index_->encode_passage_batch({doc_text_source.string()});
    ASSERT_TRUE(stored) << outcome(stored);
    // The lambda owns a copy of the vector and ignores the query text, so every query gets this
    // embedding until the encoder is replaced again.
    index_->replace_query_encoder(
        [v = stored.value()[0]](std::string_view) { return error::AppResult<vector_index::Embedding>(v); });
  }
  void fail_query_encoder() {
    index_->replace_query_encoder([](std::string_view) -> error::AppResult<vector_index::Embedding> {
      return error::err(error::AppError::Other("model down"));
    });
  }
};

TEST_F(SemanticSearch, DocumentSharingTheQueryWordsRanksFirst) {
  const auto budget = file("q3.txt", "the quarterly budget review for the finance department");
  const auto beach = file("beach.md", "holiday photos from the beach at sunset");
  const auto zebra = file("notes.txt", "field notes on the migration of zebras across the plains");
  index({budget, beach, zebra});

  const auto hits = search("quarterly budget");
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].file_path, budget.string());
  EXPECT_EQ(hits[0].snippet, "the quarterly budget review for the finance department");
  // at(0) throws on an empty list, which gtest reports as a failure, where [0] would be undefined
  // behaviour.
  EXPECT_EQ(entry_names("zebras migration").at(0), "notes.txt");
  EXPECT_TRUE(entry_names("budget", 0).empty());
}

TEST_F(SemanticSearch, FusionAddsBothListsAndTheNameBonusLifts) {
  const auto a = file("alpha.txt", "the sentence about budgets");
  const auto b = file("budget_plan.txt", "another sentence about budgets");
  index({a, b});
  // Vector side answers alpha.txt first; the full-text side finds both.
  plant_query_like("the sentence about budgets");
  auto hits = search("sentence");
  ASSERT_GE(hits.size(), 2u);
  // Captures hits by reference, so it reads whatever the list holds when called. A missing file
  // gives -1, which fails any lower bound on the score.
  const auto score_of = [&](const fs::path& p) {
    auto it = std::find_if(hits.begin(), hits.end(), [&](const SearchResult& h) { return h.file_path == p.string(); });
    return it == hits.end() ? -1.0f : it->score;
  };
  EXPECT_EQ(hits[0].file_path, a.string());
  // Rank 0 in a list is worth 1/61 and rank 1 is worth 1/62. With two documents the full-text rank
  // of alpha.txt is at worst 1, so its sum is at least 0.01639 + 0.01613 = 0.03252.
  EXPECT_GE(score_of(a), 1.0f / 61 + 1.0f / 62 - 1e-6f);  // vector rank 0 plus a full-text rank

  // Only the full-text side now: the bonus of "budget" in budget_plan.txt decides.
  fail_query_encoder();
  hits = search("sentence budget");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].file_path, b.string());
  // Either full-text rank is accepted for budget_plan.txt: 0.01639 + 0.008 or 0.01613 + 0.008. The
  // bonus is far larger than the 0.00026 between the two ranks, so the file comes first in both
  // cases.
  EXPECT_TRUE(std::abs(hits[0].score - (1.0f / 61 + 0.008f)) < 1e-6f ||
              std::abs(hits[0].score - (1.0f / 62 + 0.008f)) < 1e-6f)
      << hits[0].score;
  // Without a bonus, one list can give alpha.txt no more than the 1/61 of rank 0.
  EXPECT_LT(hits[1].score, 1.0f / 61 + 1e-6f);
}

TEST_F(SemanticSearch, VectorScanSeesWhatIsWrittenAfterItLoaded) {
  const auto old_doc = file("old.txt", "minutes of the board meeting");
  index({old_doc});
  plant_query_like("the sentence about budgets");
  (void)search("qqqq");  // loads the vectors
  // Must be written and indexed after the search above; otherwise it would simply be part of the
  // first load and the test would prove nothing.
  const auto fresh = file("fresh.txt", "the sentence about budgets");
  index({fresh});
  auto hits = index_->vector_search(index_->encode_text("x").value(), 10);
  ASSERT_TRUE(hits) << outcome(hits);
  ASSERT_FALSE(hits->empty());
  EXPECT_EQ(hits->front().file_path, fresh.string());
  EXPECT_GT(hits->front().score, 0.9f);
  ASSERT_TRUE(index_->remove_file(fresh));
  hits = index_->vector_search(index_->encode_text("x").value(), 10);
  ASSERT_TRUE(hits);
  for (const auto& h : *hits) EXPECT_NE(h.file_path, fresh.string());
}

// The plain scan of the stored vectors on a connection of its own: per file, (chunk, score
// bits) of its best chunk, floor and gap applied as the search does.
std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> plain_vector_scan(const fs::path& db, bool use_int8,
                                                                                 std::span<const float> query) {
  auto conn = inspect(db);
  // Rows with a negative chunk_index stay out of the reference result. There is no ORDER BY, so
  // rows come in whatever order the database gives.
  auto stmt = conn.prepare("SELECT file_path, chunk_index, vector FROM file_chunks WHERE chunk_index >= 0");
  EXPECT_TRUE(stmt);
  std::map<std::string, std::pair<std::uint32_t, float>> best;
  for (;;) {
    // If prepare failed, a plain false ends the loop instead of dereferencing an empty result.
    auto row = stmt ? stmt->step() : error::AppResult<bool>(false);
    EXPECT_TRUE(row) << outcome(row);
    if (!row || !row.value()) break;
    const float score = vector_index::blob_dot(stmt->column_blob(2), query, use_int8);
    // Written as a negation so that a NaN score is skipped too; score < 0.45f would let it
    // through.
    if (!(score >= 0.45f)) continue;
    const auto path = stmt->column_text(0).value_or("");
    auto it = best.find(path);
    // The strict comparison keeps the first chunk seen when two chunks of a file tie.
    if (it == best.end() || score > it->second.second)
      best[path] = {static_cast<std::uint32_t>(*stmt->column_int(1)), score};
  }
  // The gap only bites when the best score is above 0.70. A top of 0.80 drops files under 0.55,
  // while a top of 0.60 would allow 0.35, which the floor has already excluded. With no hits the
  // result stays empty.
  float top = 0;
  for (const auto& [path, hit] : best) top = std::max(top, hit.second);
  std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> kept;
  for (const auto& [path, hit] : best)
    if (hit.second >= top - 0.25f) kept[path] = {hit.first, std::bit_cast<std::uint32_t>(hit.second)};
  return kept;
}

// The vectors held in memory follow every kind of write the build makes, in both formats.
TEST_F(SemanticSearch, VectorScanIsThePlainScanAfterEveryKindOfWrite) {
  for (const bool use_int8 : {true, false}) {
    SCOPED_TRACE(use_int8 ? "int8" : "float32");
    // The index is let go before its files are deleted. The -wal and -shm files of SQLite go as
    // well, so nothing from the previous format's pass can reach the new database.
    index_.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db_.string() + suffix);
    reopen(use_int8);
    const auto a = file("a.txt", "minutes of the board meeting about the budget");
    const auto b = file("b.txt", "the budget for the new office building");
    const auto c = file("c.txt", "budget notes, " + std::string(3000, 'x') + " and more budget notes");
    // Repeated in each pass because reopen leaves a new index, which doesn't have the planted
    // encoder.
    plant_query_like("the budget for the new office building");
    const auto query = index_->encode_text("q").value();
    // The limit of 100 is well above the three files, so nothing is cut off. Scores are compared
    // by their bits, without tolerance, and since the maps lose the order of the hits, sorting is
    // checked separately.
    const auto scan_matches = [&](const char* step) {
      auto hits = index_->vector_search(query, 100);
      ASSERT_TRUE(hits) << step << ": " << outcome(hits);
      std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> found;
      for (const auto& h : *hits) found[h.file_path] = {*h.chunk_index, std::bit_cast<std::uint32_t>(h.score)};
      EXPECT_EQ(found, plain_vector_scan(db_, use_int8, query)) << step;
      EXPECT_TRUE(std::is_sorted(hits->begin(), hits->end(), [](const auto& x, const auto& y) {
        return x.score > y.score;
      })) << step;
    };
    index({a, b, c});
    scan_matches("built");
    // Guards against an empty success: two empty maps would also compare equal.
    ASSERT_FALSE(plain_vector_scan(db_, use_int8, query).empty());
    write_file(b, "something else entirely: zebras on the plains");
    // Sets a modification time different from the first build's, even if both writes fall within
    // one tick of the file clock.
    set_mtime(b, 1'600'000'000);
    index({b});
    scan_matches("changed");
    ASSERT_TRUE(index_->remove_file(a));
    scan_matches("removed");
    ASSERT_TRUE(index_->mark_files_indexed({c}));
    scan_matches("no text");
    ASSERT_TRUE(index_->index_pdf_metadata_batch(std::vector<vector_index::MetadataItem>{{b, "Title: budget"}}));
    scan_matches("metadata row");
    ASSERT_TRUE(index_->purge_files([](std::string_view) { return true; }));
    scan_matches("purged");
    // Restores the text that the planted query matches, so the last comparison has a strong hit
    // again.
    write_file(b, "the budget for the new office building");
    index({a, b, c});
    scan_matches("rebuilt");
  }
}

TEST_F(SemanticSearch, HostileQueriesAnswerNormally) {
  const auto a = file("a.txt", "100% of \"quoted\" text with NEAR( and ) OR ( inside");
  index({a});
  // Quotes, brackets, operators and wildcards that mean something to full-text syntax, LIKE or
  // SQL. Only success is required here, not a number of hits.
  for (const std::string q : {"\"", "*", "%", "_", "NEAR(", ") OR (", "\" OR \"", "'; DROP TABLE file_chunks; --", "a_",
                              "5%", "col:umn", "^x", "budget plan 2024 \" NEAR ( * )"}) {
    auto r = index_->search(q, 5);
    EXPECT_TRUE(r) << q << ": " << outcome(r);
  }
  // The largest possible limit would expose arithmetic on it that wraps around.
  auto unbounded = index_->search("quoted text", std::numeric_limits<std::size_t>::max());
  ASSERT_TRUE(unbounded) << outcome(unbounded);
  EXPECT_EQ(unbounded->size(), 1u);
  EXPECT_EQ(entry_names("NEAR("), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(entry_names("100%"), std::vector<std::string>{"a.txt"});
  auto conn = inspect(db_);
  // The row is still there, so the DROP TABLE query was treated as text.
  EXPECT_EQ(column(conn, "SELECT count(*) FROM file_chunks"), std::vector<std::string>{"1"});
}

TEST_F(SemanticSearch, DeletedFileDropsOutAndErrorsAreTheCommandsTexts) {
  const auto a = file("gone.txt", "invoice for the garden furniture");
  const auto b = file("kept.txt", "invoice for the office chairs");
  index({a, b});
  EXPECT_EQ(entry_names("invoice").size(), 2u);
  // Deleted on disk only; the index isn't told, so the command has to notice the missing file
  // itself.
  fs::remove(a);
  EXPECT_EQ(entry_names("invoice"), std::vector<std::string>{"kept.txt"});

  auto none = commands::semantic_search({}, "invoice", commands::kDefaultSearchResults, platform::host_file_system());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().to_string(), "Vector index not initialized. Please build index first.");

  // Vector side only fails: the full-text hits still answer.
  fail_query_encoder();
  EXPECT_EQ(entry_names("office"), std::vector<std::string>{"kept.txt"});

  // Every list fails: the index's error names each side; the command's is the summary.
  auto conn = inspect(db_);
  // Dropped through a second connection, so the full-text side fails while the encoder is still
  // failing from above.
  ASSERT_TRUE(conn.exec("DROP TABLE file_chunks"));
  auto failed = index_->search("office", 5);
  ASSERT_FALSE(failed);
  // rfind with position 0 is a prefix test. The rest of the message is the full-text side's own
  // error text and is left open.
  EXPECT_EQ(failed.error().to_string().rfind("Search failed: vector[office]: model down; FTS[office]: ", 0), 0u)
      << failed.error().to_string();
  auto all_failed = commands::semantic_search({index_}, "office", commands::kDefaultSearchResults,
                                              platform::host_file_system());
  ASSERT_FALSE(all_failed);
  EXPECT_EQ(all_failed.error().to_string(), "Search failed: all roots failed");
}

}  // namespace
