// The user's home folder.
#pragma once

#include <filesystem>
#include <optional>

namespace commands {

// `HOME` when set and valid Unicode (an empty value counts as set), else `USERPROFILE`
// under the same rule, else nothing. Taken as a path without further checks.
std::optional<std::filesystem::path> dirs_home();

}  // namespace commands
