// Command `semantic_search` (async): the hybrid search over every open index, the best hit of
// each file, answered as file entries, best first.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "services/file_entry.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"
#include "vector_index/search_result.h"

namespace vector_index {
class VectorIndex;
}

namespace commands {

inline constexpr std::size_t kDefaultSearchResults = 50;
inline constexpr std::string_view kNoIndexText = "Vector index not initialized. Please build index first.";
inline constexpr std::string_view kAllRootsFailedText = "Search failed: all roots failed";

// Searches `indexes` one after another (the query as received) and keeps, best first, the
// first hit of each path, at most `max_results`; files that cannot be read now are dropped.
// Errors: kNoIndexText without indexes; kAllRootsFailedText when every search failed. The
// hits' files are read through `files`.
error::AppResult<std::vector<FileEntry>> semantic_search(
    const std::vector<std::shared_ptr<vector_index::VectorIndex>>& indexes, std::string_view query,
    std::size_t max_results, platform::FileSystem& files);

// The entry of a hit's path from the file's metadata (links followed); none when unreadable.
std::optional<FileEntry> search_hit_entry(const std::string& path, platform::FileSystem& files);

}  // namespace commands
