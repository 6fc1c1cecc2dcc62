// The best rows of a ranked full-text MATCH, as "ORDER BY rank LIMIT n" gives them with FTS5's
// bm25, without computing every matched row's rank. bm25 is a sum over the query's phrases of a
// term that only shrinks as the row grows, so its value for a row of no tokens bounds the rank
// from below; a row whose bound cannot beat the worst row kept is passed over before its size
// is read. The rows kept and their ranks are bm25's own, operation for operation.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "vector_index/sqlite.h"

namespace vector_index {

// The auxiliary function's name: `top_rank(file_chunks_fts, ?)` in a MATCH statement.
inline constexpr const char* kTopRankFunction = "top_rank";

// Adds `top_rank` to `conn`.
error::AppResult<error::Unit> add_top_rank(sql::Connection& conn);

struct RankedRowid {
  double rank = 0;  // bm25's value: negative, smaller is better
  std::int64_t rowid = 0;
};

// The order of "ORDER BY rank": rank, then the order FTS5 matched the rows in, rowid.
bool ranks_before(const RankedRowid& a, const RankedRowid& b);

// The `limit` best rows of `file_chunks_fts` matching `fts_query`, in rank order. An error when
// the statement fails or a rank is not a number.
error::AppResult<std::vector<RankedRowid>> top_ranked_rowids(sql::Connection& conn, const std::string& fts_query,
                                                            std::size_t limit);

// bm25's inverse document frequency of a phrase held by `hits` of `rows` rows (at least 1e-6).
double bm25_idf(std::int64_t rows, std::int64_t hits);

// bm25's rank of a row of `row_tokens` tokens holding `freq[i]` instances of phrase i, summed
// over the phrases in order as FTS5 sums it.
double bm25_rank(std::span<const double> idf, double average_tokens, std::span<const double> freq, double row_tokens);

}  // namespace vector_index
