// The mount table from /proc/self/mountinfo, and which mounts a desktop file manager shows.
// (platform/mount_point.h finds the mount that holds a path in the same table.)
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One line of /proc/self/mountinfo, with its octal escapes (\040 for a blank...) decoded.
struct MountEntry {
  unsigned major = 0;  // the device number of the mounted file system
  unsigned minor = 0;
  std::string mount_point;
  std::string root;     // the folder of the file system mounted here ("/" unless a bind mount)
  std::string options;  // per-mount options, e.g. "rw,nosuid,relatime"
  std::string fs_type;  // e.g. "ext4", "tmpfs", "fuse.sshfs"
  std::string source;   // e.g. "/dev/sda1", "server:/export", "tmpfs"
  std::string super_options;

  bool operator==(const MountEntry&) const = default;
};

// The entries of a mountinfo text in its order; lines that do not have the format's fields
// (a device number, a mount point, the "-" separator and a type) are skipped. Pure.
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// Whether `fs_type` is a kernel pseudo file system (proc, sysfs, devtmpfs, devpts, cgroup,
// debugfs, ...): scans do not descend into it and it holds no trash. Pure.
bool is_pseudo_file_system(std::string_view fs_type);

// The mount points of `mounts` whose file system is a kernel pseudo one. Pure.
std::set<std::string> pseudo_mount_points(const std::vector<MountEntry>& mounts);

// Whether a file manager lists this mount as a place, as GIO decides it: "/" always; never a
// kernel, memory or packaging file system (proc, sysfs, tmpfs, devtmpfs, cgroup, overlay,
// squashfs of snaps...) nor a bind mount of one folder; otherwise a mount under /media/,
// /run/media/ or /Volumes/, or under the home folder `home` (when given) outside its hidden
// folders. Mounts anywhere else (/boot, /mnt/..., /var/lib/...) belong to the system. Pure.
bool shown_to_user(const MountEntry& mount, const std::optional<std::string>& home);

// The entries of /proc/self/mountinfo; nothing when it cannot be read. Runs on the calling thread.
std::optional<std::vector<MountEntry>> read_mount_table();

}  // namespace platform
