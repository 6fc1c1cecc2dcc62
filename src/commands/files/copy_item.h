// Command `copy_item` (async, on the blocking pool): copying one item into a folder.
// Paths are used exactly as received and answered as text (invalid UTF-8 becomes U+FFFD);
// nothing already at the target is ever replaced, truncated or merged into.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Copies the file or folder `src` (links followed) into `dest_dir` and answers the new path.
// When the name is taken there (the source's own folder included) the copy gets the first free
// name "{name} ({n})", n = 1, 2, ... Errors: "invalid path"; "Cannot copy a folder into
// itself: {}" (nothing is written); `copy_dir_recursive`'s texts for a folder; "IO error: {}".
// A folder whose copy fails leaves nothing at the destination (see `copy_to_free_name`).
error::AppResult<std::string> copy_item(const std::string& src, const std::string& dest_dir,
                                        platform::FileSystem& files);

}  // namespace commands
