// Command `delete_item` (async, on the blocking pool): deleting one item permanently.
// Paths are used exactly as received and answered as text (invalid UTF-8 becomes U+FFFD);
// nothing already at the target is ever replaced, truncated or merged into.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Deletes a file, or a folder with everything in it, permanently. A link is removed itself,
// never what it leads to, also when written "link/". "invalid path" for a path without a last
// name ("/", ".", "a/.."); "IO error: {}" (a missing path: the system's no-such-file text).
error::AppResult<error::Unit> delete_item(const std::string& path, platform::FileSystem& files);

}  // namespace commands
