// Commands `move_to_trash` and `move_to_trash_batch` (async, both on the blocking pool): moving
// items to the desktop's trash (`platform::FileSystem::move_to_trash`) and recording each in
// the trash journal with the path it came from.
#pragma once

#include <string>
#include <vector>

#include "commands/trash/trash_records.h"
#include "error/app_error.h"
#include "platform/file_ops.h"

namespace commands {

// Moves one item to the trash and appends its record (name, path as received, size, kind, time
// taken before the move). Errors:
//   "IO error: {}"                           a path that names no one item (see `refuse_path`)
//   "Not found: {}"                          the path's metadata cannot be read (links followed)
//   "Failed to move to system trash: {}"     the trash refused; the item stays, nothing is recorded
//   "IO error: {}"                           the journal cannot be written; the item stays in the trash
error::AppResult<error::Unit> move_one_to_trash(const std::string& path,
                                                platform::FileSystem& files = platform::host_file_system());

// `move_one_to_trash` for each path in order, never stopping early: the count moved and the
// paths that failed, as received. Never fails; runs on the blocking pool.
TrashBatchResult move_to_trash_batch(const std::vector<std::string>& paths,
                                     platform::FileSystem& files = platform::host_file_system());

}  // namespace commands
