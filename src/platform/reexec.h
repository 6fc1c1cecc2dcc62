// Restarting the program in place.
#pragma once

#include <string>
#include <vector>

#include "error/result.h"

namespace platform {

// Replaces the process with a fresh run of its own executable (/proc/self/exe) and `argv`.
// Returns only on failure, with the system's error text.
error::Result<error::Unit, std::string> reexec_self(const std::vector<std::string>& argv);

}  // namespace platform
