// The hybrid search: vector and full-text lists per query part, fused by reciprocal rank,
// with a small bonus for files whose name holds words of the query.
#include <algorithm>
#include <compare>
#include <cstdint>
#include <functional>
#include <future>
#include <unordered_map>

#include <fmt/format.h>

#include "text_util/keywords.h"
#include "vector_index/search_query.h"
#include "vector_index/vector_index.h"

namespace vector_index {
namespace {

// Each list is asked for three times the wanted results, so fusion has candidates beyond the final
// cut.
constexpr std::size_t kListsPerResult = 3;
constexpr std::size_t kNameKeywordMin = 2;

using FusionKey = std::pair<std::string, std::optional<std::uint32_t>>;

struct FusionKeyHash {
  std::size_t operator()(const FusionKey& key) const {
    // Shifting by one keeps a hit without a chunk (0) apart from chunk 0 (1). A collision would
    // only cost time, since equality compares the whole pair.
    const std::size_t chunk = key.second ? *key.second + 1 : 0;
    return std::hash<std::string>{}(key.first) ^ (std::hash<std::size_t>{}(chunk)*0x9e3779b97f4a7c15ULL);
  }
};

struct Fused {
  float score = 0;
  std::optional<std::string> snippet;
};

bool higher_result_score(const SearchResult& a, const SearchResult& b) {
  // A total order even for NaN, which a plain comparison would not give the sorts.
  return std::strong_order(a.score, b.score) > 0;
}

std::vector<SearchResult> fuse(const std::vector<std::vector<ChunkHit>>& lists) {
  std::unordered_map<FusionKey, Fused, FusionKeyHash> table;
  for (const auto& list : lists) {
    for (std::size_t rank = 0; rank < list.size(); ++rank) {
      const auto& hit = list[rank];
      auto [entry, fresh] = table.try_emplace(FusionKey{hit.file_path, hit.chunk_index}, Fused{0, hit.preview});
      // Hits on the same chunk add up: ranks 0 and 4 in two lists score rrf_term(0) + rrf_term(4).
      entry->second.score += rrf_term(rank);
      if (!entry->second.snippet) entry->second.snippet = hit.preview;
    }
  }
  std::vector<SearchResult> results;
  results.reserve(table.size());
  // The table's order is unspecified, so the caller must sort.
  for (auto& [key, fused] : table)
    results.push_back(SearchResult{key.first, key.second, fused.score, std::move(fused.snippet)});
  return results;
}

std::string joined(const std::vector<std::string>& errors) {
  std::string text;
  for (const auto& e : errors) text += (text.empty() ? "" : "; ") + e;
  return text;
}

}  // namespace

error::AppResult<Embedding> VectorIndex::encode_text(std::string_view text) const {
  // A set query_encoder_ takes the place of the engine for queries.
  if (query_encoder_) return query_encoder_(text);
  return embedder_.encode_text(text);
}

error::AppResult<std::vector<SearchResult>> VectorIndex::search(std::string_view query, std::size_t max_results) const {
  // Caps the product at SIZE_MAX where the multiplication would overflow.
  const std::size_t list_length = max_results > SIZE_MAX / kListsPerResult ? SIZE_MAX : kListsPerResult * max_results;
  const auto parts = split_query_parts(query);
  // The full-text lookups run beside the embeddings, which take no database lock; the lists
  // are still taken in the order vector, full text, part by part.
  std::vector<std::future<error::AppResult<std::vector<ChunkHit>>>> text_side;
  // The tasks refer to elements of parts, which must not change while they run. On an early exit
  // the futures, declared later, are destroyed first, and each waits for its task.
  for (const auto& part : parts)
    text_side.push_back(
        std::async(std::launch::async, [this, &part, list_length] { return fts_search(part, list_length); }));

  std::vector<std::vector<ChunkHit>> lists;
  std::vector<std::string> errors;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& part = parts[i];
    auto embedding = encode_text(std::string(kQueryPrefix) + part);
    auto vector_hits = embedding ? vector_search(embedding.value(), list_length)
                                 : error::AppResult<std::vector<ChunkHit>>(error::err(std::move(embedding).error()));
    if (vector_hits) lists.push_back(std::move(vector_hits).value());
    else errors.push_back(fmt::format("vector[{}]: {}", part, vector_hits.error().to_string()));

    auto text_hits = text_side[i].get();
    if (text_hits) lists.push_back(std::move(text_hits).value());
    else errors.push_back(fmt::format("FTS[{}]: {}", part, text_hits.error().to_string()));
  }
  // One usable list is enough, even an empty one; errors from the others are then dropped. A query
  // without parts gives no error.
  if (lists.empty() && !errors.empty())
    return error::err(error::AppError::Other(fmt::format("Search failed: {}", joined(errors))));

  auto results = fuse(lists);
  std::stable_sort(results.begin(), results.end(), higher_result_score);
  // The cut comes before the name bonus, so the bonus can reorder the kept results but not bring
  // in a file that fell below the cut.
  if (results.size() > max_results) results.resize(max_results);

  const auto keywords = text_util::split_keywords(query, kNameKeywordMin);
  for (auto& result : results) result.score += name_bonus(result.file_path, keywords);
  // The bonus changed the scores, so the earlier order no longer holds.
  std::stable_sort(results.begin(), results.end(), higher_result_score);
  return finalize_results(std::move(results));
}

}  // namespace vector_index
