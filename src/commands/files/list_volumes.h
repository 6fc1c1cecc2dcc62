// Command `list_volumes` (async; runs on the blocking pool, since `df` may stall): the mounted volumes.
#pragma once

#include <vector>

#include "services/volumes.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Body of `list_volumes`: `df_volumes` without their devices, so `df` gets kDfLimit and
// the mount table answers when it does not finish. Never fails: a tool that cannot be started
// gives an empty list. Runs on the calling thread.
std::vector<VolumeInfo> list_volumes(platform::FileSystem& files);

}  // namespace commands
