// Restarting the program in place.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "error/result.h"

namespace platform {

// The running program's file as it was named at start (/proc/self/exe resolved), or nothing.
// Resolve it before anything may replace the file: afterwards the link names the old, deleted one.
std::filesystem::path own_program_path();

// Replaces the process with a fresh run of `program` and `argv`. Returns only on failure, with
// the system's error text.
error::Result<error::Unit, std::string> reexec_program(const std::filesystem::path& program,
                                                       const std::vector<std::string>& argv);

// `reexec_program` with the process's own executable (/proc/self/exe).
error::Result<error::Unit, std::string> reexec_self(const std::vector<std::string>& argv);

}  // namespace platform
