// Command `rename_item` (async, on the blocking pool): renaming one item within its folder.
// Paths are used exactly as received and answered as text (invalid UTF-8 becomes U+FFFD);
// nothing already at the target is ever replaced, truncated or merged into.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Renames `old_path` within its folder to `new_name` and answers the new path. A name equal to
// the current one changes nothing. "invalid path" when `new_name` is not one plain name (empty,
// ".", "..", or holding "/"); "IO error: {}" otherwise, "File exists" when the name is taken.
error::AppResult<std::string> rename_item(const std::string& old_path, const std::string& new_name,
                                          platform::FileSystem& files);

}  // namespace commands
