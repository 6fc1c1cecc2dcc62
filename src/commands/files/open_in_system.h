// Command `open_in_system` (async, on a worker): opening an item with its default application.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/opener.h"

namespace commands {

// Asks `opener` to open `path` with the default application for it. Async command, runs on
// its worker thread. "Failed to open in system: {}" with the opener's description.
error::AppResult<error::Unit> open_in_system(const std::string& path,
                                             const platform::Opener& opener = platform::open_with_default_application);

}  // namespace commands
