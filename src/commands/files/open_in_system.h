// Command `open_in_system` (async, on the blocking pool): opening an item with its default application.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Asks the desktop, through `files`, to open `path` with the default application for it.
// "Failed to open in system: {}" with the desktop's description.
error::AppResult<error::Unit> open_in_system(const std::string& path, platform::FileSystem& files);

}  // namespace commands
