// Where the running program lies.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The folder holding the running executable; nothing when it cannot be found.
std::optional<std::filesystem::path> executable_dir();

}  // namespace platform
