// Command `create_dir` (async, on the blocking pool): a new folder in the file browser.
// Paths are used exactly as received and answered as text (invalid UTF-8 becomes U+FFFD);
// nothing already at the target is ever replaced, truncated or merged into.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Creates the folder with every missing parent; a folder already there is success.
// "IO error: {}" for anything in the way or any other failure.
error::AppResult<error::Unit> create_dir(const std::string& path, platform::FileSystem& files);

}  // namespace commands
