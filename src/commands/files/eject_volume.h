// Command `eject_volume` (async; runs on the blocking pool, since it waits for tools): unmounting
// a volume that `list_volumes` lists.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/volumes.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// The time limit of the `df` run that finds the volume to eject.
inline constexpr std::chrono::milliseconds kEjectLookupLimit = kDfLimit;

// Body of `eject_volume`. Unmounts a volume that `list_volumes` lists (any other mount
// point fails with "Not a mounted volume: {}" and nothing runs): `udisksctl unmount -b DEVICE`
// when the volume's file system is a /dev/ device, then, if that cannot start or fails,
// `umount -- MOUNT_POINT`. The caller waits (a blocking-pool thread): the lookup has kEjectLookupLimit and each tool 2
// s, so all of it ends within 5 s. Refused without running anything: a path `FileSystem::check_path` refuses; "Cannot
// eject the system volume: /"; "Cannot eject the volume that holds the home folder: {}" (`home`'s volume;
// `eject_volume` uses `dirs_home`). The error text is that of the first tool that ran: its trimmed standard error, else
// its trimmed standard output (possibly empty), or "{} did not finish within 2 seconds"; the start failure's text when
// none could start. Tools run through `files`, on the calling thread.
error::AppResult<error::Unit> eject_volume(const std::string& mount_point, platform::FileSystem& files);
// `eject_volume` over a given list of volumes and home folder.
error::AppResult<error::Unit> eject_volume_using(const std::string& mount_point, const std::vector<DfVolume>& volumes,
                                                 const std::optional<std::filesystem::path>& home,
                                                 platform::FileSystem& files);

}  // namespace commands
