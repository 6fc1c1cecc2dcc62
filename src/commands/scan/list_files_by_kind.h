// Command `list_files_by_kind` (async, blocking pool): every regular file of the wanted kinds,
// streamed as "kind-files-partial" {`entries`, `task_id`} in batches of exactly 100 across roots
// (the last, shorter one always sent). Answers a KindFilesSummary; the row's failure text is
// "IO error: {}".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops_fwd.h"
#include "services/event_sink.h"
#include "services/scan_summary.h"

namespace commands {

inline constexpr std::uint64_t kKindDefaultDepth = 5;

// `roots` when not empty, else `root` alone, else none.
std::vector<std::string> chosen_roots(const std::optional<std::string>& root,
                                      const std::optional<std::vector<std::string>>& roots);

// Walks each root through `files` on a walker thread with the files classified on the worker pool.
KindFilesSummary list_files_by_kind(std::optional<std::uint32_t> task_id, const std::optional<std::string>& root,
                                    const std::optional<std::vector<std::string>>& roots,
                                    const std::vector<std::string>& kinds, std::optional<std::uint64_t> max_depth,
                                    const EventSink& sink, platform::FileSystem& files);

}  // namespace commands
