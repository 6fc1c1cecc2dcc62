/*
 * Decides which walked items a scan keeps and sets up the walk itself, comparing whole paths, so a
 * folder below a rejected one is not matched by itself.
 */
#include "services/scan_filters.h"

#include "common/text.h"

namespace commands {
namespace fs = std::filesystem;

bool search_walk_accepts(const WalkItem& item, bool reject_volumes, bool reject_data_volume) {
  // Error items are let through before any path is looked at.
  if (item.error) return true;
  if (reject_volumes && item.path == fs::path("/Volumes")) return false;
  return data_volume_walk_accepts(item, reject_data_volume);
}

bool data_volume_walk_accepts(const WalkItem& item, bool reject_data_volume) {
  if (item.error) return true;
  return !(reject_data_volume && item.path == fs::path("/System/Volumes/Data"));
}

WalkSettings scan_walk_settings(const fs::path& root, std::uint64_t max_depth) {
  WalkSettings settings;
  settings.max_depth = static_cast<std::size_t>(max_depth);
  // Only the exact root "/" turns this on; a scan of "/home" leaves it off.
  settings.skip_pseudo_file_systems = root == fs::path("/");
  return settings;
}

std::string file_name_text(const fs::path& path) { return common::lossy_utf8(path.filename().string()); }

}  // namespace commands
