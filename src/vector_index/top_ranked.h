// The best rows of a ranked full-text MATCH of any of a few phrases, as "ORDER BY rank LIMIT n"
// gives them with FTS5's bm25, without reading every matched row's size. One pass over the
// matched rows takes each phrase's instances in each row; a phrase's rows are the rows where it
// has instances, which is what bm25 counts for it. bm25 is a sum of terms that only shrink as a
// row grows, so a row's value at no tokens bounds its rank: rows are taken best bound first,
// and once a bound cannot beat the worst row kept, no later row can. The rows kept and their
// ranks are bm25's own, operation for operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "vector_index/sqlite.h"

namespace vector_index {

// The auxiliary function's name: `matched_terms(file_chunks_fts, ?)` in a MATCH statement.
inline constexpr const char* kMatchedTermsFunction = "matched_terms";

// Adds `matched_terms` to `conn`.
error::AppResult<error::Unit> add_matched_terms(sql::Connection& conn);

struct RankedRowid {
  double rank = 0;  // bm25's value: negative, smaller is better
  std::int64_t rowid = 0;
};

// The order of "ORDER BY rank": rank, then the order FTS5 matched the rows in, rowid.
bool ranks_before(const RankedRowid& a, const RankedRowid& b);

// The `limit` best rows of `file_chunks_fts` matching any of `terms` (each a phrase, as
// `fts_any_of` writes them), in rank order, all read in one transaction. An error when a
// statement fails, a row's size is unreadable or a rank is not a number.
error::AppResult<std::vector<RankedRowid>> top_ranked_rowids(sql::Connection& conn,
                                                             const std::vector<std::string>& terms, std::size_t limit);

}  // namespace vector_index
