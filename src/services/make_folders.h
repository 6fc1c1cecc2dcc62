// Creating a folder with its missing parents through the platform seam.
#pragma once

#include <filesystem>
#include <system_error>

#include "platform/file_ops_fwd.h"

namespace commands {

// Creates `path` and every missing parent folder; a folder already there is fine. EEXIST
// when a component exists but is not a folder; otherwise the first failure's error.
std::error_code make_folders(const std::filesystem::path& path, platform::FileSystem& files);

}  // namespace commands
