// A module of this program: a shared library of its own, opened when first needed so that a
// process that never needs it never maps it (nor the libraries it links).
#pragma once

#include <filesystem>
#include <string>

#include "error/result.h"

namespace platform {

// Opens the module `file` for good and gives the address of its symbol `entry`; the loader's
// text when either fails.
error::Result<const void*, std::string> open_module_entry(const std::filesystem::path& file, const char* entry);

}  // namespace platform
