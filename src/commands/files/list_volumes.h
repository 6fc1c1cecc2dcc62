// Commands `list_volumes` and `eject_volume` (sync, on the delivering thread): the mounted volumes, and unmounting one.
#pragma once

#include <string>
#include <vector>

#include "commands/shared/volumes.h"
#include "error/app_error.h"
#include "platform/file_ops.h"

namespace commands {

// Body of `list_volumes` (sync): `df_volumes` without their devices. Never fails: a tool that
// cannot be started gives an empty list. Runs on the calling thread.
std::vector<VolumeInfo> list_volumes(platform::FileSystem& files = platform::host_file_system());

// Body of `eject_volume` (sync). Unmounts a volume that `list_volumes` lists (any other mount
// point fails with "Not a mounted volume: {}" and nothing runs): `udisksctl unmount -b DEVICE`
// when the volume's file system is a /dev/ device, then, if that cannot start or fails,
// `umount -- MOUNT_POINT`, each with a 60 s limit. The error text is that of the first tool
// that ran: its trimmed standard error, else its trimmed standard output (possibly empty),
// or "{} did not finish within 60 seconds"; the start failure's text when none could start.
// Tools run through `files`, on the calling thread.
error::AppResult<error::Unit> eject_volume(const std::string& mount_point,
                                           platform::FileSystem& files = platform::host_file_system());
// `eject_volume` over a given list of volumes.
error::AppResult<error::Unit> eject_volume_using(const std::string& mount_point, const std::vector<DfVolume>& volumes,
                                                 platform::FileSystem& files);

}  // namespace commands
