// Command `move_item` (async, on the blocking pool): moving one item into another folder.
// Paths are used exactly as received and answered as text (invalid UTF-8 becomes U+FFFD);
// nothing already at the target is ever replaced, truncated or merged into.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Moves `src` into the folder `dest_dir` by renaming (no copy: another file system fails with
// the cross-device text) and answers the new path; a move to the folder it is in changes
// nothing. "invalid path" when `src` has no last name; "IO error: {}" otherwise, "File exists"
// when the name is taken in `dest_dir`.
error::AppResult<std::string> move_item(const std::string& src, const std::string& dest_dir,
                                        platform::FileSystem& files);

}  // namespace commands
