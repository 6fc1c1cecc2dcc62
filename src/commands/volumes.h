// Mounted volumes from `df -k -P`, ejecting one, and the `/Volumes/` path form.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/json.h"
#include "error/app_error.h"
#include "platform/child_process.h"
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

void to_json(common::Json& j, const VolumeInfo& v);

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

// Runs `df -k -P` (10 s limit), parses its output with the host's root volume name and keeps
// the volumes the mount table shows to the user (all of them when /proc/self/mountinfo cannot
// be read). Never fails: a tool that cannot be started gives an empty list. Runs on the
// calling thread.
std::vector<VolumeInfo> list_volumes();

// How `eject_volume` runs a tool: argv in, the child's outcome or its start failure out.
using ToolRunner =
    std::function<error::Result<platform::ChildOutcome, std::error_code>(const std::vector<std::string>&)>;

// Unmounts a volume that `list_volumes` lists (any other mount point fails with
// "Not a mounted volume: {}" and nothing runs): `udisksctl unmount -b DEVICE` when the
// volume's file system is a /dev/ device, then, if that cannot start or fails,
// `umount -- MOUNT_POINT`, each with a 60 s limit. The error text is that of the first tool
// that ran: its trimmed standard error, else its trimmed standard output (possibly empty),
// or "{} did not finish within 60 seconds"; the start failure's text when none could start.
// Runs on the calling thread.
error::AppResult<error::Unit> eject_volume(const std::string& mount_point);
error::AppResult<error::Unit> eject_volume_using(const std::string& mount_point, const std::vector<DfVolume>& volumes,
                                                 const ToolRunner& run);

// "/System/Volumes/Data/Volumes/X" → "/Volumes/X"; any other path unchanged. Pure.
std::filesystem::path normalize_volume_path(const std::filesystem::path& path);

}  // namespace commands
