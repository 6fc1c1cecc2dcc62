// Command `move_entries` (async, blocking pool): moving a selection of items into a folder,
// for drag and drop and the move-to action.
#pragma once

#include <string>
#include <vector>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Moves each of `paths`, in order, into the folder `dest_dir` and answers the new paths in
// the same order. A name already taken in `dest_dir` (the item's own folder included) gives
// the first free "{name} ({n})", n = 1, 2, ...; nothing there is ever replaced, not even an
// item that appears between the check and the rename. Where a rename fails (another file
// system) the item is copied, links kept as links, and once the copy is complete the source
// loses what was copied: anything added or changed in it meanwhile stays where it is, and the
// call ends with "Moved to {target}, but items that changed meanwhile stay at {source}".
// Runs on the blocking pool. The first error ends the call; items before it stay moved. Errors:
//   "No files selected"                      `paths` is empty
//   "Destination is not a directory: {}"     `dest_dir` as received (links followed)
//   "Cannot move a folder into itself: {}"   a source (as received) is `dest_dir` or contains it
//   "invalid path"                           a source has no last name
//   "Cannot copy a folder into itself: {}", "IO error: {}"   the copy or the removal failed
error::AppResult<std::vector<std::string>> move_entries(const std::vector<std::string>& paths,
                                                        const std::string& dest_dir, platform::FileSystem& files);

}  // namespace commands
