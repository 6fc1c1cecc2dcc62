// Command `move_to_trash_batch` (async, on the blocking pool): moving several items to the
// desktop's trash, each as `move_to_trash` does.
#pragma once

#include <string>
#include <vector>

#include "commands/trash/trash_records.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// `move_to_trash` for each path in order, never stopping early: the count moved and the
// paths that failed, as received. Never fails; runs on the blocking pool.
TrashBatchResult move_to_trash_batch(const std::vector<std::string>& paths, platform::FileSystem& files);

}  // namespace commands
