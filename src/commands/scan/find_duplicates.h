// Command `find_duplicates` (async, blocking pool): sets of candidate files with equal size
// and BLAKE3 digest below `root`. Emits "duplicates-progress" {`candidates_total`, `phase`,
// `scanned`, `task_id`} and "duplicates-partial" {`groups`, `task_id`} (1 to 20 groups).
// Answers a DuplicatesSummary; the row's failure text is "Task execution failed: {}".
// One file reached by two paths (same device and inode) is taken once, so it is never its
// own duplicate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/scan_frame.h"

namespace commands {

struct DuplicateFileInfo {
  std::string name;
  std::string path;
  double modified = 0.0;  // seconds since the epoch with the fraction
};

struct DuplicateGroup {
  std::uint64_t size = 0;
  std::string hash;
  std::vector<DuplicateFileInfo> files;  // in walk order
};

struct DuplicatesSummary {
  std::uint64_t total_groups = 0;
  bool cancelled = false;
};

// Whether the extension after the last "." of the final component (not a leading dot) is one
// of the document, design, image, video, audio or archive extensions, in any letter case.
bool is_dup_candidate(std::string_view path);

common::Json group_json(DuplicateGroup&& group);

DuplicatesSummary find_duplicates(std::optional<std::uint32_t> task_id, const std::string& root, const Emit& emit);

}  // namespace commands

template <>
struct common::JsonRecord<commands::DuplicatesSummary> {
  using R = commands::DuplicatesSummary;
  static constexpr std::string_view name = "struct DuplicatesSummary";
  static constexpr auto fields = std::tuple{required("total_groups", &R::total_groups),
                                            required("cancelled", &R::cancelled)};
};
