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

// Runs `df -k -P` (10 s limit) and parses its output with the host's root volume name.
// Never fails: a tool that cannot be started gives an empty list. Runs on the calling thread.
std::vector<VolumeInfo> list_volumes();

// How `eject_volume` runs a tool: argv and time limit in, the child's outcome or its start failure out.
using ToolRunner = std::function<error::Result<platform::ChildOutcome, std::error_code>(
    const std::vector<std::string>&, std::chrono::milliseconds)>;

// The time limit of the `df` run that finds the volume to eject.
inline constexpr std::chrono::milliseconds kEjectLookupLimit{1000};

// Unmounts a volume that `list_volumes` lists (any other mount point fails with
// "Not a mounted volume: {}" and nothing runs): `udisksctl unmount -b DEVICE` when the
// volume's file system is a /dev/ device, then, if that cannot start or fails,
// `umount -- MOUNT_POINT`. The caller waits (the request-delivering thread): the volume
// lookup has kEjectLookupLimit and each tool 2 s, so all of it ends within 5 s. Refused
// without running anything: "Cannot eject the system volume: /" and "Cannot eject the volume
// that holds the home folder: {}" (`home`'s volume; `eject_volume` uses `dirs_home`). The
// error text is that of the first tool that ran: its trimmed standard error, else its
// trimmed standard output (possibly empty), or "{} did not finish within 2 seconds"; the
// start failure's text when none could start.
error::AppResult<error::Unit> eject_volume(const std::string& mount_point);
error::AppResult<error::Unit> eject_volume_using(const std::string& mount_point, const std::vector<DfVolume>& volumes,
                                                 const std::optional<std::filesystem::path>& home,
                                                 const ToolRunner& run);

// "/System/Volumes/Data/Volumes/X" → "/Volumes/X"; any other path unchanged. Pure.
std::filesystem::path normalize_volume_path(const std::filesystem::path& path);

}  // namespace commands
