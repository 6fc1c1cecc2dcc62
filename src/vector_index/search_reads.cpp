// The single-method lists of the hybrid search and the snippet lookups, each statement on the
// read-only connection with every value bound.
#include <algorithm>
#include <atomic>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include <fmt/format.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "vector_index/chars.h"
#include "vector_index/rowid_ranges.h"
#include "vector_index/search_query.h"
#include "vector_index/top_ranked.h"
#include "vector_index/vector_index.h"
#include "text_util/keywords.h"

namespace vector_index {
namespace {

constexpr float kSimilarityFloor = 0.45f;
constexpr float kGapToBest = 0.25f;
constexpr std::size_t kTrigramMin = 3;
constexpr std::size_t kPhraseMax = 12;
constexpr std::size_t kOrKeywordMin = 3;
constexpr std::size_t kSnippetChars = 160;

std::optional<std::uint32_t> chunk_of(std::optional<std::int64_t> stored) {
  if (!stored || *stored < 0) return std::nullopt;
  return static_cast<std::uint32_t>(*stored);
}

bool higher_chunk_score(const ChunkHit& a, const ChunkHit& b) { return std::strong_order(a.score, b.score) > 0; }

// ?1 the text, ?2 the row limit.
error::AppResult<error::Unit> bind_text_and_limit(sql::Statement& stmt, std::string_view text, std::size_t limit) {
  if (auto bound = stmt.bind(1, text); !bound) return bound;
  return stmt.bind(2, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
}

// Reads every row of a prepared statement into hits: path, chunk index, then `read_rest`.
template <class ReadRest>
error::AppResult<std::vector<ChunkHit>> collect(sql::Statement& stmt, ReadRest read_rest) {
  std::vector<ChunkHit> hits;
  for (;;) {
    auto row = stmt.step();
    if (!row) return error::err(std::move(row).error());
    if (!row.value()) return hits;
    ChunkHit hit{stmt.column_text(0).value_or(""), chunk_of(stmt.column_int(1)), 0, std::nullopt};
    read_rest(stmt, hit);
    hits.push_back(std::move(hit));
  }
}

constexpr const char* kLikeStatement =
    "SELECT file_path, chunk_index, content_preview\n"
    "FROM file_chunks\n"
    "WHERE chunk_index >= 0 AND (chunk_text LIKE ?1 OR file_path LIKE ?1)\n"
    "LIMIT ?2";
// The same over the rowids ?3 to ?4.
constexpr const char* kLikeRangeStatement =
    "SELECT file_path, chunk_index, content_preview\n"
    "FROM file_chunks\n"
    "WHERE chunk_index >= 0 AND (chunk_text LIKE ?1 OR file_path LIKE ?1) AND id BETWEEN ?3 AND ?4\n"
    "LIMIT ?2";
constexpr std::size_t kMaxScanRanges = 8;
// Each reader takes narrower ranges in turn: rows whose pages lie past the mapped part of the
// file read several times slower, so equal ranges would leave the readers of early rows idle.
constexpr std::size_t kRangesPerReader = 8;

// The substring scan's rows over one rowid range.
error::AppResult<std::vector<ChunkHit>> like_range_rows(sql::Connection& conn, const std::string& pattern,
                                                        std::size_t limit, RowidRange range) {
  auto stmt = conn.prepare(kLikeRangeStatement);
  if (!stmt) return error::err(std::move(stmt).error());
  if (auto bound = bind_text_and_limit(*stmt, pattern, limit); !bound) return error::err(std::move(bound).error());
  if (auto bound = stmt->bind(3, range.first); !bound) return error::err(std::move(bound).error());
  if (auto bound = stmt->bind(4, range.last); !bound) return error::err(std::move(bound).error());
  return collect(*stmt, [](sql::Statement& s, ChunkHit& hit) {
    hit.score = 1.0f;
    hit.preview = s.column_text(2);
  });
}

// The lowest and highest rowid of the chunk table; none when it is empty or unreadable.
std::optional<RowidRange> rowid_bounds(sql::Connection& conn) {
  auto stmt = conn.prepare("SELECT min(id), max(id) FROM file_chunks");
  if (!stmt) return std::nullopt;
  auto row = stmt->step();
  if (!row || !row.value()) return std::nullopt;
  const auto first = stmt->column_int(0), last = stmt->column_int(1);
  if (!first || !last) return std::nullopt;
  return RowidRange{*first, *last};
}

// False only when no row can match `term` as a phrase: no row holds its probe in a column at
// least as long as the term (the argument is beside `phrase_probe`). A short term or a failing
// probe answers true.
bool may_hold_phrase(const VectorIndex& index, std::string_view term) {
  const auto probe = phrase_probe(term);
  if (!probe) return true;
  const auto held = index.with_read_connection([&](sql::Connection& conn) -> error::AppResult<bool> {
    auto stmt = conn.prepare(
        "SELECT 1\n"
        "FROM file_chunks_fts\n"
        "JOIN file_chunks f ON f.id = file_chunks_fts.rowid\n"
        "WHERE file_chunks_fts MATCH ?1\n"
        "AND (length(f.file_path) >= length(?2) OR length(f.chunk_text) >= length(?2))\n"
        "LIMIT 1");
    if (!stmt) return error::err(std::move(stmt).error());
    if (auto bound = stmt->bind(1, std::string_view(fts_phrase(*probe))); !bound)
      return error::err(std::move(bound).error());
    if (auto bound = stmt->bind(2, term); !bound) return error::err(std::move(bound).error());
    auto row = stmt->step();
    if (!row) return error::err(std::move(row).error());
    return row.value();
  });
  return !held || held.value();
}

// The ranked MATCH below without reading every matched row's size (top_ranked.h): the best
// rowids with bm25's ranks, then their chunk rows, in one read transaction. None when the table
// has a rank function of its own, the pass fails, or a kept row has no chunk row (the join
// would leave it out and take one more); the caller then runs the statement.
std::optional<std::vector<ChunkHit>> top_ranked_match(sql::Connection& conn, const std::vector<std::string>& terms,
                                                      std::size_t limit) {
  auto snapshot = sql::Transaction::begin(conn);
  if (!snapshot) return std::nullopt;
  if (conn.single_count("SELECT count(*) FROM file_chunks_fts_config WHERE k = 'rank'") != 0) return std::nullopt;
  auto best = top_ranked_rowids(conn, terms, limit);
  if (!best) return std::nullopt;
  std::vector<ChunkHit> hits;
  for (const auto& row : best.value()) {
    auto stmt = conn.cached("SELECT file_path, chunk_index, content_preview FROM file_chunks WHERE id = ?1");
    if (!stmt || !stmt->bind(1, row.rowid)) return std::nullopt;
    auto found = stmt->step();
    if (!found || !found.value()) return std::nullopt;
    hits.push_back(ChunkHit{stmt->column_text(0).value_or(""), chunk_of(stmt->column_int(1)),
                            static_cast<float>(row.rank), stmt->column_text(2)});
  }
  return hits;
}

}  // namespace

error::AppResult<std::vector<ChunkHit>> VectorIndex::vector_search(std::span<const float> query_vector,
                                                                   std::size_t limit) const {
  auto scanned = with_read_connection([&](sql::Connection& conn) -> error::AppResult<std::vector<ChunkHit>> {
    if (auto loaded = vector_cache_.refresh(conn, use_int8_); !loaded) return error::err(std::move(loaded).error());
    return vector_cache_.best_per_file(query_vector, kSimilarityFloor);
  });
  if (!scanned) return error::err(std::move(scanned).error());
  auto best = std::move(scanned).value();

  std::vector<ChunkHit> hits;
  float top = 0;
  for (const auto& hit : best) top = std::max(top, hit.score);
  for (auto& hit : best)
    if (hit.score >= top - kGapToBest) hits.push_back(std::move(hit));
  std::stable_sort(hits.begin(), hits.end(), higher_chunk_score);
  if (hits.size() > limit) hits.resize(limit);
  return hits;
}

error::AppResult<std::vector<ChunkHit>> VectorIndex::fts_search(std::string_view text, std::size_t limit) const {
  const auto trimmed = chars::trim(text);
  if (trimmed.empty()) return std::vector<ChunkHit>{};
  const auto n = chars::count(trimmed);
  if (n < kTrigramMin) return like_search(trimmed, limit);

  const auto match_or_like = [&](std::vector<std::string> terms, MatchForm form, std::string_view failure) {
    // A term no row can hold finds nothing: it is left out rather than sent whole.
    std::erase_if(terms, [&](const std::string& term) { return !may_hold_phrase(*this, term); });
    auto hits = terms.empty() ? error::AppResult<std::vector<ChunkHit>>(std::vector<ChunkHit>{})
                              : fts_match_search(terms, limit);
    if (!hits) {
      fmt::print(stderr, "{}{}\n", failure, hits.error().to_string());
      return like_search(trimmed, limit);
    }
    if (!hits->empty()) return hits;
    // The LIKE would find nothing either (the argument is beside `match_covers_like`).
    const auto pattern_limit = with_read_connection([](sql::Connection& conn) { return conn.like_pattern_limit(); });
    if (match_covers_like(trimmed, form, pattern_limit)) return hits;
    return like_search(trimmed, limit);
  };
  if (n > kPhraseMax) {
    const auto keywords = text_util::split_keywords(trimmed, kOrKeywordMin);
    if (keywords.size() > 1)
      return match_or_like(keywords, MatchForm::AnyKeyword, "FTS keyword MATCH failed, falling back to LIKE: ");
  }
  return match_or_like({std::string(trimmed)}, MatchForm::Phrase, "FTS MATCH failed, falling back to LIKE: ");
}

error::AppResult<std::vector<ChunkHit>> VectorIndex::fts_match_search(const std::vector<std::string>& terms,
                                                                      std::size_t limit) const {
  return with_read_connection([&](sql::Connection& conn) -> error::AppResult<std::vector<ChunkHit>> {
    if (auto best = top_ranked_match(conn, terms, limit)) return std::move(best).value();
    const auto fts_query = fts_any_of(terms);
    auto stmt = conn.prepare(
        "SELECT f.file_path, f.chunk_index, rank, f.content_preview\n"
        "FROM file_chunks_fts\n"
        "JOIN file_chunks f ON f.id = file_chunks_fts.rowid\n"
        "WHERE file_chunks_fts MATCH ?1\n"
        "ORDER BY rank\n"
        "LIMIT ?2");
    if (!stmt) return error::err(std::move(stmt).error());
    if (auto bound = bind_text_and_limit(*stmt, fts_query, limit); !bound) return error::err(std::move(bound).error());
    return collect(*stmt, [](sql::Statement& s, ChunkHit& hit) {
      hit.score = static_cast<float>(s.column_double(2).value_or(0.0));
      hit.preview = s.column_text(3);
    });
  });
}

error::AppResult<std::vector<ChunkHit>> VectorIndex::like_search(std::string_view text, std::size_t limit) const {
  const auto pattern = like_pattern(text);
  return with_read_connection([&](sql::Connection& conn) -> error::AppResult<std::vector<ChunkHit>> {
    if (auto in_ranges = like_in_ranges(conn, pattern, limit)) return std::move(in_ranges).value();
    auto stmt = conn.prepare(kLikeStatement);
    if (!stmt) return error::err(std::move(stmt).error());
    if (auto bound = bind_text_and_limit(*stmt, pattern, limit); !bound) return error::err(std::move(bound).error());
    return collect(*stmt, [](sql::Statement& s, ChunkHit& hit) {
      hit.score = 1.0f;
      hit.preview = s.column_text(2);
    });
  });
}

// The statement has no ordering clause and no index serves its terms, so SQLite reads the
// table in rowid order: the rows of consecutive rowid ranges, each range's in order, put end
// to end are the rows of the whole scan in its order, and its first `limit` are the answer.
std::optional<std::vector<ChunkHit>> VectorIndex::like_in_ranges(sql::Connection& conn, const std::string& pattern,
                                                                 std::size_t limit) const {
  auto lists = read_in_ranges(
      conn, [&](sql::Connection& reader, RowidRange range) { return like_range_rows(reader, pattern, limit, range); });
  if (!lists) return std::nullopt;
  std::vector<ChunkHit> hits;
  for (auto& list : *lists) {
    for (auto& hit : list) {
      if (hits.size() >= limit) return hits;
      hits.push_back(std::move(hit));
    }
  }
  return hits;
}

// The ranges read on connections of their own, each its own snapshot: reading the read-only
// connection's data version before and after shows that no commit landed in between, so
// every range saw the state one statement on it would have seen.
std::optional<std::vector<std::vector<ChunkHit>>> VectorIndex::read_in_ranges(sql::Connection& conn,
                                                                              const RangeRead& read) const {
  const auto version = conn.single_count("PRAGMA data_version");
  const auto bounds = rowid_bounds(conn);
  if (!version || !bounds) return std::nullopt;
  const auto parts = std::clamp<std::size_t>(static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()), 2,
                                             kMaxScanRanges);
  // As many ranges per reader as the table fills with ranges of the fewest rows, at most
  // kRangesPerReader; the readers take them in turn.
  const auto span = static_cast<std::uint64_t>(bounds->last) - static_cast<std::uint64_t>(bounds->first) + 1;
  const auto per_reader = std::clamp<std::uint64_t>(
      span / (parts * static_cast<std::uint64_t>(std::max<std::int64_t>(scan_range_rows_, 1))), 1, kRangesPerReader);
  const auto ranges = split_rowids(bounds->first, bounds->last, parts * per_reader, scan_range_rows_);
  if (ranges.size() < 2) return std::nullopt;
  const auto wanted = std::min(parts, ranges.size());
  const auto readers = read_pool_.connections(wanted);
  if (readers.size() < wanted) return std::nullopt;

  std::vector<std::optional<error::AppResult<std::vector<ChunkHit>>>> found(ranges.size());
  std::atomic<std::size_t> next{0};
  // Isolated: while it waits, the caller (holding the connection lock) takes none of the
  // pool's other work.
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(std::size_t{0}, readers.size(), [&](std::size_t reader) {
      for (std::size_t i = next++; i < ranges.size(); i = next++) found[i] = read(readers[reader], ranges[i]);
    });
  });
  if (conn.single_count("PRAGMA data_version") != version) return std::nullopt;
  std::vector<std::vector<ChunkHit>> lists;
  for (auto& range : found) {
    if (!*range) return std::nullopt;
    lists.push_back(std::move(range->value()));
  }
  return lists;
}

std::vector<SearchResult> VectorIndex::finalize_results(std::vector<SearchResult> results) const {
  for (auto& result : results) {
    auto text = with_read_connection([&](sql::Connection& conn) -> std::optional<std::string> {
      auto stmt = result.chunk_index
                      ? conn.prepare("SELECT chunk_text FROM file_chunks WHERE file_path = ?1 AND chunk_index = ?2")
                      : conn.prepare(
                            "SELECT chunk_text FROM file_chunks WHERE file_path = ?1 AND chunk_index >= 0 "
                            "ORDER BY chunk_index LIMIT 1");
      if (!stmt || !stmt->bind(1, result.file_path)) return std::nullopt;
      if (result.chunk_index && !stmt->bind(2, static_cast<std::int64_t>(*result.chunk_index))) return std::nullopt;
      auto row = stmt->step();
      if (!row || !row.value()) return std::nullopt;
      return stmt->column_text(0);
    });
    if (!text) continue;
    const auto trimmed = chars::trim(*text);
    if (!trimmed.empty()) result.snippet = std::string(chars::prefix(trimmed, kSnippetChars));
  }
  return results;
}

}  // namespace vector_index
