// What the scans' walks leave out, and how they read a walked name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "services/scan_walk.h"

namespace commands {

// Search walk filter: rejects "/Volumes" when `reject_volumes` and "/System/Volumes/Data"
// when `reject_data_volume`; error items pass.
bool search_walk_accepts(const WalkItem& item, bool reject_volumes, bool reject_data_volume);
// Data-volume walk filter: rejects "/System/Volumes/Data" when `reject_data_volume`.
bool data_volume_walk_accepts(const WalkItem& item, bool reject_data_volume);

// Walker settings for a root: the depth limit, and kernel pseudo file systems left out when
// the root is the whole machine ("/").
WalkSettings scan_walk_settings(const std::filesystem::path& root, std::uint64_t max_depth);

// The final component of `path` as lossy UTF-8; empty when it has none.
std::string file_name_text(const std::filesystem::path& path);

}  // namespace commands
