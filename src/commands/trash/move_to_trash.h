// Command `move_to_trash` (async, on the blocking pool): moving an item to the desktop's trash
// (`platform::FileSystem::move_to_trash`) and recording it in the trash journal with the path
// it came from.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Moves one item to the trash and appends its record (name, path as received, size as the
// listing counts it, kind, time taken before the move), under the journal's lock and only while
// the item is still in the trash: an emptying that ran in between has removed it, and its own
// sweep of the journal came too early to drop a record written now. Once the item has moved the
// answer is success: a record that cannot be written (the journal busy or unwritable) is
// reported on the log, and the item's info file still gives the listing and the restore its
// origin. Errors:
//   "IO error: {}"                           a path that names no one item (see `refuse_path`)
//   "Not found: {}"                          the path's metadata cannot be read (links followed)
//   "Failed to move to system trash: {}"     the trash refused; the item stays, nothing is recorded
error::AppResult<error::Unit> move_to_trash(const std::string& path, platform::FileSystem& files);

}  // namespace commands
