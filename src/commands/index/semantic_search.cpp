/*
 * Asks each index in turn, pools the hits, keeps the best one per path and turns those into file
 * entries. An index that fails is skipped as long as at least one other answers.
 */
#include "commands/index/semantic_search.h"

#include <algorithm>
#include <compare>
#include <unordered_set>

#include "platform/file_ops.h"
#include "vector_index/vector_index.h"

namespace commands {
namespace {

// Every index's hits in index order; none when every search failed.
std::optional<std::vector<vector_index::SearchResult>> merged_hits(
    const std::vector<std::shared_ptr<vector_index::VectorIndex>>& indexes, std::string_view query,
    std::size_t max_results) {
  std::vector<vector_index::SearchResult> merged;
  bool any_answered = false;
  for (const auto& index : indexes) {
    auto hits = index->search(query, max_results);
    if (!hits) continue;
    // Set even for zero hits, so "nothing found" gives an empty list, while nullopt is left for
    // the case that no index answered.
    any_answered = true;
    std::move(hits->begin(), hits->end(), std::back_inserter(merged));
  }
  if (!any_answered) return std::nullopt;
  return merged;
}

// Best first (stable), one hit per path, at most `max_results`.
std::vector<vector_index::SearchResult> best_per_file(std::vector<vector_index::SearchResult> hits,
                                                      std::size_t max_results) {
  // strong_order gives a total order even if a score were NaN, which std::stable_sort needs; equal
  // scores stay in index order.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const auto& a, const auto& b) { return std::strong_order(a.score, b.score) > 0; });
  std::vector<vector_index::SearchResult> kept;
  std::unordered_set<std::string> seen;
  for (auto& hit : hits) {
    if (kept.size() >= max_results) break;
    // The list is sorted, so a path's first hit is its best: a 0.9, a 0.8, b 0.7 with a limit of 2
    // keeps a 0.9 and b 0.7.
    if (seen.insert(hit.file_path).second) kept.push_back(std::move(hit));
  }
  return kept;
}

}  // namespace

std::optional<FileEntry> search_hit_entry(const std::string& path, platform::FileSystem& files) {
  return file_entry_at(path, files, {.path_as_given = true, .as_file = true});
}

error::AppResult<std::vector<FileEntry>> semantic_search(
    const std::vector<std::shared_ptr<vector_index::VectorIndex>>& indexes, std::string_view query,
    std::size_t max_results, platform::FileSystem& files) {
  if (indexes.empty()) return error::err(error::AppError::Other(std::string(kNoIndexText)));
  auto merged = merged_hits(indexes, query, max_results);
  if (!merged) return error::err(error::AppError::Other(std::string(kAllRootsFailedText)));

  std::vector<FileEntry> entries;
  // The limit was applied before the files are looked at, so a dropped file is not replaced by the
  // next hit and fewer than `max_results` entries can come back.
  for (const auto& hit : best_per_file(std::move(*merged), max_results))
    if (auto entry = search_hit_entry(hit.file_path, files)) entries.push_back(std::move(*entry));
  return entries;
}

}  // namespace commands
