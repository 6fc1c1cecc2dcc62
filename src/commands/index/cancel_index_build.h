// Command `cancel_index_build` (async): asks a folder's running index build to stop.
#pragma once

#include <string>

#include "error/result.h"

namespace commands {

// Asks the folder's running build to stop after its current batch. "Index build cancelling",
// or the error "No index build running: {}".
error::Result<std::string, std::string> cancel_index_build(const std::string& root);

}  // namespace commands
