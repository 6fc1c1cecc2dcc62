// Mounted volumes from `df -k -P` and the `/Volumes/` path form.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_record.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"
#include "platform/mounts.h"

namespace commands {

struct VolumeInfo {
  std::string name;   // the platform's root volume name for "/", else the mount point's last component
  std::string label;  // same as `name`
  std::string mount_point;
  std::uint64_t total = 0;
  std::uint64_t used = 0;
  std::uint64_t available = 0;
  bool is_removable = false;  // mounted under /Volumes/, /media/ or /run/media/
  std::string volume_type;    // "removable" or "fixed"

  bool operator==(const VolumeInfo&) const = default;
};

// A listed volume with the file system (device) field of its `df` line.
struct DfVolume {
  VolumeInfo info;
  std::string file_system;
};

// The volumes described by the output of `df -k -P`, in its order. Pure: the root volume
// ("/") is named `root_volume_name` and carries the sizes of a "/System/Volumes/Data" line
// when there is one; pseudo file systems (tmpfs, devfs, map, autofs, vmgmt, fusefs), mount
// points under "/System/", "/dev", "/private/var/vm" and non-root volumes of size 0 are
// left out. Sizes that are not unsigned decimal numbers count as 0.
std::vector<DfVolume> parse_df_output(std::string_view output, std::string_view root_volume_name);

// The volumes a desktop file manager shows, in their order: "/" and those whose mount point
// holds a mount that `platform::shown_to_user` accepts (the last one mounted there when
// several are stacked), compared as `df` shows it (lossy UTF-8, runs of blanks as one). Pure.
std::vector<DfVolume> keep_shown_volumes(std::vector<DfVolume> volumes, const std::vector<platform::MountEntry>& mounts,
                                         const std::optional<std::string>& home);

// The volumes a desktop file manager shows, from the mount table alone (for when `df` does not
// answer): each mount that `platform::shown_to_user` accepts, the last one where several are
// stacked, in the table's order; "/" named `root_volume_name`. Their sizes are unknown (0) and
// the device field is the mount's source. Pure.
std::vector<DfVolume> mount_table_volumes(const std::vector<platform::MountEntry>& mounts,
                                          const std::optional<std::string>& home, std::string_view root_volume_name);

// How long `df` may take: its callers wait for it on a blocking-pool thread.
inline constexpr std::chrono::milliseconds kDfLimit{1000};

// Runs `df -k -P` (time limit `limit`) through `files`, parses its output with the host's root volume
// name and keeps the volumes that `files.mounts()` shows to the user (all of them when the
// mount table cannot be read). A `df` that does not finish in time (a network file system that
// does not answer) gives `mount_table_volumes` instead. Never fails: a tool that cannot be
// started gives an empty list. Runs on the calling thread.
std::vector<DfVolume> df_volumes(platform::FileSystem& files, std::chrono::milliseconds limit = kDfLimit);

// `text` without leading and trailing ASCII white space. Pure.
std::string trim_blanks(std::string_view text);

// "/System/Volumes/Data/Volumes/X" → "/Volumes/X"; any other path unchanged. Pure.
std::filesystem::path normalize_volume_path(const std::filesystem::path& path);

}  // namespace commands

template <>
struct common::JsonRecord<commands::VolumeInfo> {
  using R = commands::VolumeInfo;
  static constexpr std::string_view name = "struct VolumeInfo";
  static constexpr auto fields = std::tuple{required("name", &R::name),
                                            required("label", &R::label),
                                            required("mount_point", &R::mount_point),
                                            required("total", &R::total),
                                            required("used", &R::used),
                                            required("available", &R::available),
                                            required("is_removable", &R::is_removable),
                                            required("volume_type", &R::volume_type)};
};
