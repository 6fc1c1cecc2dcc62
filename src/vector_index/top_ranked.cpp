#include "vector_index/top_ranked.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "vector_index/search_query.h"

// bm25's arithmetic is repeated operation for operation: this file is built with
// -ffp-contract=off (CMakeLists.txt), as a fused multiply-add would round differently.

namespace vector_index {
namespace {

// As FTS5's bm25.
constexpr double kK1 = 1.2;
constexpr double kB = 0.75;
constexpr double kLeastIdf = 1e-6;
// The type the pass's rows are bound as.
constexpr const char* kMatchedType = "sorvanta_matched_terms";

// A phrase's instances in a row.
struct PhraseCount {
  std::size_t phrase = 0;
  std::int32_t count = 0;
};

// What one pass over the matched rows reads: the table's totals, and per row its rowid and the
// phrases it holds with their instances, in phrase order (a row holds few of a long question's).
struct Matched {
  std::size_t phrases = 0;
  int columns = 0;
  bool started = false;
  std::int64_t table_rows = 0;
  std::int64_t table_tokens = 0;
  std::vector<std::int64_t> rowids;
  std::vector<std::size_t> ends;  // where each row's counts end in `counts`
  std::vector<PhraseCount> counts;

  int add_row(const Fts5ExtensionApi* api, Fts5Context* fts) {
    if (!started) {
      if (static_cast<std::size_t>(api->xPhraseCount(fts)) != phrases) return SQLITE_MISMATCH;
      sqlite3_int64 rows = 0, tokens = 0;
      int rc = api->xRowCount(fts, &rows);
      if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
      if (rc != SQLITE_OK) return rc;
      if (rows <= 0) return SQLITE_CORRUPT_VTAB;  // rows matched, so the totals are damaged
      table_rows = rows;
      table_tokens = tokens;
      columns = api->xColumnCount(fts);
      started = true;
    }
    rowids.push_back(api->xRowid(fts));
    for (std::size_t phrase = 0; phrase < phrases; ++phrase) {
      Fts5PhraseIter at;
      int column = 0, offset = 0;
      std::int32_t count = 0;
      const int rc = api->xPhraseFirst(fts, static_cast<int>(phrase), &at, &column, &offset);
      if (rc != SQLITE_OK) return rc;
      for (; column >= 0; api->xPhraseNext(fts, &at, &column, &offset)) ++count;
      if (count > 0) counts.push_back({phrase, count});
    }
    ends.push_back(counts.size());
    return SQLITE_OK;
  }

  std::span<const PhraseCount> row(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return {counts.data() + begin, ends[i] - begin};
  }
};

double bm25_idf(std::int64_t rows, std::int64_t hits) {
  double idf = std::log((static_cast<double>(rows - hits) + 0.5) / (static_cast<double>(hits) + 0.5));
  if (idf <= 0.0) idf = kLeastIdf;
  return idf;
}

// bm25's rank of a row of `row_tokens` tokens holding `held` (the phrases it holds, in order).
// bm25 sums every phrase in order; a phrase the row does not hold adds +0.0, which leaves the
// sum as it is, so the sum over the held ones is the same number.
double bm25_rank(std::span<const double> idf, double average_tokens, std::span<const PhraseCount> held,
                 double row_tokens) {
  double score = 0.0;
  for (const auto& h : held) {
    const double f = static_cast<double>(h.count);
    score += idf[h.phrase] * ((f * (kK1 + 1.0)) / (f + kK1 * (1 - kB + kB * row_tokens / average_tokens)));
  }
  return -1.0 * score;
}

void matched_terms(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argc,
                   sqlite3_value** argv) {
  auto* matched = argc == 1 ? static_cast<Matched*>(sqlite3_value_pointer(argv[0], kMatchedType)) : nullptr;
  if (matched == nullptr) {
    sqlite3_result_error(context, "matched_terms: nowhere to put the rows", -1);
    return;
  }
  if (const int rc = matched->add_row(api, fts); rc != SQLITE_OK) sqlite3_result_error_code(context, rc);
}

error::AppResult<Matched> read_matched(sql::Connection& conn, const std::vector<std::string>& terms) {
  auto stmt = conn.prepare(
      "SELECT matched_terms(file_chunks_fts, ?2)\n"
      "FROM file_chunks_fts\n"
      "WHERE file_chunks_fts MATCH ?1");
  if (!stmt) return error::err(std::move(stmt).error());
  Matched matched;
  matched.phrases = terms.size();
  const auto query = fts_any_of(terms);
  if (auto bound = stmt->bind(1, std::string_view(query)); !bound) return error::err(std::move(bound).error());
  if (auto bound = stmt->bind_pointer(2, &matched, kMatchedType); !bound) return error::err(std::move(bound).error());
  if (auto ran = stmt->run(); !ran) return error::err(std::move(ran).error());
  return matched;
}

// One SQLite varint of `blob` at `at`: its value and length; none when it runs past the end.
std::optional<std::pair<std::uint64_t, std::size_t>> read_varint(std::span<const std::uint8_t> blob, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 9 && at + i < blob.size(); ++i) {
    const std::uint8_t byte = blob[at + i];
    if (i == 8) return std::pair{(value << 8) | byte, i + 1};
    value = (value << 7) | (byte & 0x7f);
    if ((byte & 0x80) == 0) return std::pair{value, i + 1};
  }
  return std::nullopt;
}

// A row's size in tokens, as FTS5 reads it for bm25: the sum of the `columns` column sizes its
// docsize row holds, one varint each and nothing more. None when the row is missing, its blob is
// not that, or the sum does not fit FTS5's int (FTS5 fails the statement then too).
std::optional<std::int32_t> row_tokens(sql::Connection& conn, std::int64_t rowid, int columns) {
  auto stmt = conn.cached("SELECT sz FROM file_chunks_fts_docsize WHERE id = ?1");
  if (!stmt || !stmt->bind(1, rowid)) return std::nullopt;
  auto found = stmt->step();
  if (!found || !found.value()) return std::nullopt;
  const auto blob = stmt->column_blob_view(0);
  std::int64_t total = 0;
  std::size_t at = 0;
  for (int column = 0; column < columns; ++column) {
    const auto varint = read_varint(blob, at);
    if (!varint || varint->first > INT32_MAX) return std::nullopt;
    total += static_cast<std::int64_t>(varint->first);
    at += varint->second;
  }
  if (at != blob.size() || total > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(total);
}

// A heap of at most `limit` rows whose front is the worst row kept.
class BestRows {
 public:
  explicit BestRows(std::size_t limit) : limit_(limit) {}
  bool could_keep(const RankedRowid& row) const { return kept_.size() < limit_ || ranks_before(row, kept_.front()); }
  void keep(const RankedRowid& row) {
    if (!could_keep(row)) return;
    if (kept_.size() >= limit_) {
      std::pop_heap(kept_.begin(), kept_.end(), ranks_before);
      kept_.pop_back();
    }
    kept_.push_back(row);
    std::push_heap(kept_.begin(), kept_.end(), ranks_before);
  }
  std::vector<RankedRowid> take() {
    std::sort_heap(kept_.begin(), kept_.end(), ranks_before);
    return std::move(kept_);
  }

 private:
  std::size_t limit_;
  std::vector<RankedRowid> kept_;
};

error::AppResult<std::vector<RankedRowid>> rank_matched(sql::Connection& conn, const Matched& matched,
                                                        std::size_t limit) {
  std::vector<std::int64_t> hits(matched.phrases, 0);
  for (const auto& held : matched.counts) ++hits[held.phrase];
  std::vector<double> idf;
  for (const auto h : hits) idf.push_back(bm25_idf(matched.table_rows, h));
  const double average = static_cast<double>(matched.table_tokens) / static_cast<double>(matched.table_rows);
  if (!(average > 0) && !matched.rowids.empty()) return error::err(error::AppError::Other("the table has no tokens"));

  // Each row's bound, best first, taken from a heap as far as needed.
  struct Bound {
    RankedRowid rank;
    std::size_t row;
  };
  std::vector<Bound> bounds;
  bounds.reserve(matched.rowids.size());
  for (std::size_t i = 0; i < matched.rowids.size(); ++i)
    bounds.push_back({{bm25_rank(idf, average, matched.row(i), 0.0), matched.rowids[i]}, i});
  const auto worse = [](const Bound& a, const Bound& b) { return ranks_before(b.rank, a.rank); };
  std::make_heap(bounds.begin(), bounds.end(), worse);

  BestRows best(limit);
  for (auto end = bounds.end(); end != bounds.begin(); --end) {
    std::pop_heap(bounds.begin(), end, worse);
    const Bound& next = *(end - 1);
    // No row after this one has a better bound, and a bound is never worse than its rank.
    if (!best.could_keep(next.rank)) break;
    const auto tokens = row_tokens(conn, next.rank.rowid, matched.columns);
    if (!tokens) return error::err(error::AppError::Other("a matched row's size is unreadable"));
    const RankedRowid row{bm25_rank(idf, average, matched.row(next.row), static_cast<double>(*tokens)),
                          next.rank.rowid};
    if (std::isnan(row.rank)) return error::err(error::AppError::Other("a rank is not a number"));
    best.keep(row);
  }
  return best.take();
}

}  // namespace

error::AppResult<error::Unit> add_matched_terms(sql::Connection& conn) {
  return conn.add_fts5_function(kMatchedTermsFunction, matched_terms);
}

bool ranks_before(const RankedRowid& a, const RankedRowid& b) {
  return a.rank < b.rank || (a.rank == b.rank && a.rowid < b.rowid);
}

error::AppResult<std::vector<RankedRowid>> top_ranked_rowids(sql::Connection& conn,
                                                             const std::vector<std::string>& terms, std::size_t limit) {
  if (limit == 0 || terms.empty()) return std::vector<RankedRowid>{};
  std::optional<sql::Transaction> snapshot;
  if (conn.autocommit()) {
    auto begun = sql::Transaction::begin(conn);
    if (!begun) return error::err(std::move(begun).error());
    snapshot.emplace(std::move(begun).value());
  }
  auto matched = read_matched(conn, terms);
  if (!matched) return error::err(std::move(matched).error());
  return rank_matched(conn, matched.value(), limit);
}

}  // namespace vector_index
