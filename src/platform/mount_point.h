// The mount point of the file system that holds a path, from a mount table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mounts.h"

namespace platform {

class FileSystem;

// Of `mounts`, the mount point of device major:minor that holds `canonical_path` (the longest
// such mount point; the last entry of the device when none is an ancestor of the path).
std::optional<std::string> mount_point_for_device(const std::vector<MountEntry>& mounts, unsigned major, unsigned minor,
                                                  std::string_view canonical_path);

// Of `mounts`, the mounted-on path of the file system holding `path` (links followed), matched
// by device number, reading the path through `files`; nothing when the path cannot be read or
// no mount has its device.
std::optional<std::string> mount_point_in(const std::vector<MountEntry>& mounts, const std::string& path,
                                          FileSystem& files);

// The same in the mount table of `files` (`FileSystem::mounts`); nothing when it cannot be read.
std::optional<std::string> mount_point_of(const std::string& path, FileSystem& files);

}  // namespace platform
