// Opening a path with the desktop's default application for it (GIO), without a shell: the
// host's `FileSystem::open_with_desktop`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Asks GIO to launch the default application for the path's file URI and returns once the
// launch is under way. Nothing on success, else GIO's description of the failure.
std::optional<std::string> open_with_default_application(const std::filesystem::path& path);

}  // namespace platform
