#include "vector_index/top_ranked.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>

// bm25's arithmetic is repeated operation for operation; a fused multiply-add would round
// differently (GCC does not contract in ISO mode; clang would where the processor has FMA).
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace vector_index {
namespace {

// As FTS5's bm25.
constexpr double kK1 = 1.2;
constexpr double kB = 0.75;
constexpr double kLeastIdf = 1e-6;
// The type the collector is bound as.
constexpr const char* kCollectorType = "sorvanta_top_ranks";

int count_row(const Fts5ExtensionApi* /*api*/, Fts5Context* /*fts*/, void* hits) {
  ++*static_cast<std::int64_t*>(hits);
  return SQLITE_OK;
}

// The best rows seen so far, and what bm25 reads once per statement.
class TopRanks {
 public:
  explicit TopRanks(std::size_t limit) : limit_(limit) {}

  int add_row(const Fts5ExtensionApi* api, Fts5Context* fts) {
    if (!idf_) {
      if (const int rc = read_table(api, fts); rc != SQLITE_OK) return rc;
    }
    if (const int rc = read_instances(api, fts); rc != SQLITE_OK) return rc;
    const RankedRowid bound{bm25_rank(*idf_, average_tokens_, freq_, 0.0), api->xRowid(fts)};
    if (kept_.size() >= limit_ && !std::isnan(bound.rank) && !ranks_before(bound, kept_.front())) return SQLITE_OK;
    int tokens = 0;
    if (const int rc = api->xColumnSize(fts, -1, &tokens); rc != SQLITE_OK) return rc;
    const RankedRowid row{bm25_rank(*idf_, average_tokens_, freq_, static_cast<double>(tokens)), bound.rowid};
    if (std::isnan(row.rank)) return SQLITE_MISMATCH;
    keep(row);
    return SQLITE_OK;
  }

  std::vector<RankedRowid> take() {
    std::sort_heap(kept_.begin(), kept_.end(), ranks_before);
    return std::move(kept_);
  }

 private:
  // The table's rows and tokens and each phrase's rows, as bm25 counts them.
  int read_table(const Fts5ExtensionApi* api, Fts5Context* fts) {
    sqlite3_int64 rows = 0, tokens = 0;
    int rc = api->xRowCount(fts, &rows);
    if (rc == SQLITE_OK && rows <= 0) rows = 1;
    if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
    std::vector<double> idf;
    for (int i = 0; rc == SQLITE_OK && i < api->xPhraseCount(fts); ++i) {
      std::int64_t hits = 0;
      rc = api->xQueryPhrase(fts, i, &hits, count_row);
      idf.push_back(bm25_idf(rows, hits));
    }
    if (rc != SQLITE_OK) return rc;
    average_tokens_ = static_cast<double>(tokens) / static_cast<double>(rows);
    freq_.assign(idf.size(), 0.0);
    idf_ = std::move(idf);
    return SQLITE_OK;
  }

  // Each phrase's instances in the current row.
  int read_instances(const Fts5ExtensionApi* api, Fts5Context* fts) {
    std::fill(freq_.begin(), freq_.end(), 0.0);
    int instances = 0;
    int rc = api->xInstCount(fts, &instances);
    for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
      int phrase = 0, column = 0, offset = 0;
      rc = api->xInst(fts, i, &phrase, &column, &offset);
      if (rc == SQLITE_OK && phrase >= 0 && static_cast<std::size_t>(phrase) < freq_.size())
        freq_[static_cast<std::size_t>(phrase)] += 1.0;
    }
    return rc;
  }

  // A heap whose front is the worst row kept.
  void keep(const RankedRowid& row) {
    if (kept_.size() < limit_) {
      kept_.push_back(row);
      std::push_heap(kept_.begin(), kept_.end(), ranks_before);
    } else if (ranks_before(row, kept_.front())) {
      std::pop_heap(kept_.begin(), kept_.end(), ranks_before);
      kept_.back() = row;
      std::push_heap(kept_.begin(), kept_.end(), ranks_before);
    }
  }

  std::size_t limit_;
  std::optional<std::vector<double>> idf_;
  double average_tokens_ = 0;
  std::vector<double> freq_;
  std::vector<RankedRowid> kept_;
};

void top_rank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argc,
              sqlite3_value** argv) {
  auto* ranks = argc == 1 ? static_cast<TopRanks*>(sqlite3_value_pointer(argv[0], kCollectorType)) : nullptr;
  if (ranks == nullptr) {
    sqlite3_result_error(context, "top_rank: no collector", -1);
    return;
  }
  if (const int rc = ranks->add_row(api, fts); rc != SQLITE_OK) sqlite3_result_error_code(context, rc);
}

}  // namespace

error::AppResult<error::Unit> add_top_rank(sql::Connection& conn) {
  return conn.add_fts5_function(kTopRankFunction, top_rank);
}

bool ranks_before(const RankedRowid& a, const RankedRowid& b) {
  return a.rank < b.rank || (a.rank == b.rank && a.rowid < b.rowid);
}

error::AppResult<std::vector<RankedRowid>> top_ranked_rowids(sql::Connection& conn, const std::string& fts_query,
                                                            std::size_t limit) {
  if (limit == 0) return std::vector<RankedRowid>{};
  auto stmt = conn.prepare(
      "SELECT top_rank(file_chunks_fts, ?2)\n"
      "FROM file_chunks_fts\n"
      "WHERE file_chunks_fts MATCH ?1");
  if (!stmt) return error::err(std::move(stmt).error());
  TopRanks ranks(limit);
  if (auto bound = stmt->bind(1, std::string_view(fts_query)); !bound) return error::err(std::move(bound).error());
  if (auto bound = stmt->bind_pointer(2, &ranks, kCollectorType); !bound) return error::err(std::move(bound).error());
  if (auto ran = stmt->run(); !ran) return error::err(std::move(ran).error());
  return ranks.take();
}

double bm25_idf(std::int64_t rows, std::int64_t hits) {
  double idf = std::log((static_cast<double>(rows - hits) + 0.5) / (static_cast<double>(hits) + 0.5));
  if (idf <= 0.0) idf = kLeastIdf;
  return idf;
}

double bm25_rank(std::span<const double> idf, double average_tokens, std::span<const double> freq, double row_tokens) {
  double score = 0.0;
  for (std::size_t i = 0; i < idf.size() && i < freq.size(); ++i)
    score += idf[i] * ((freq[i] * (kK1 + 1.0)) / (freq[i] + kK1 * (1 - kB + kB * row_tokens / average_tokens)));
  return -1.0 * score;
}

}  // namespace vector_index
