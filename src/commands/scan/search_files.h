// Command `search_files` (async, blocking pool): names that contain a text, streamed as
// "search-files-partial" {`entries`, `search_id`} in batches of exactly 100 (the last holds the
// rest and is sent only when the search was not cancelled). Answers a SearchSummary; the
// row's failure text is "search failed: {}".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/event_sink.h"
#include "services/scan_summary.h"
#include "services/search_options.h"
#include "platform/file_ops_fwd.h"

namespace commands {

inline constexpr std::uint64_t kSearchDefaultDepth = 20;

// `pattern` without "*", lower-cased: what a name must contain.
std::string search_term(std::string_view pattern);

// True when a component of `path` (as text) begins with ".".
bool is_hidden_path(const std::filesystem::path& path);

// Walks each root on the calling thread; cancellable through `search_id`.
SearchSummary search_files(std::optional<std::uint32_t> search_id, const std::string& root,
                           const SearchOptions& options, const std::optional<std::string>& scope, const EventSink& sink,
                           platform::FileSystem& files);

}  // namespace commands
