// Command `move_to_trash` (async, on the blocking pool): moving an item to the desktop's trash
// (`platform::FileSystem::move_to_trash`) and recording it in the trash journal with the path
// it came from.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Moves one item to the trash and appends its record (name, path as received, size, kind, time
// taken before the move), under the journal's lock and only while the item is still in the
// trash: an emptying that ran in between has removed it, and its own sweep of the journal came
// too early to drop a record written now. Errors:
//   "IO error: {}"                           a path that names no one item (see `refuse_path`)
//   "Not found: {}"                          the path's metadata cannot be read (links followed)
//   "Failed to move to system trash: {}"     the trash refused; the item stays, nothing is recorded
//   "IO error: {}"                           the journal cannot be written; the item stays in the trash
error::AppResult<error::Unit> move_to_trash(const std::string& path, platform::FileSystem& files);

}  // namespace commands
