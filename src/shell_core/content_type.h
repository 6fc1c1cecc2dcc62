// The Content-Type the local-file protocol sends for a file.
#pragma once

#include <filesystem>
#include <string>

namespace shell_core {

// The MIME type GIO's shared-MIME database gives the file name ("image/png" for "a.png"),
// "application/octet-stream" when it knows nothing better. Never reads the file.
std::string content_type_for(const std::filesystem::path& path);

}  // namespace shell_core
