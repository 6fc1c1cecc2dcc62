// Opening a path with the desktop's default application for it (GIO), without a shell: the
// host's `FileSystem::open_with_desktop`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Asks GIO to launch the default handler for `uri` and returns once the launch is under way
// (it may wait on the session bus: not for the window's thread). Nothing on success, else GIO's
// description of the failure. The one way the program starts the desktop's opener.
std::optional<std::string> open_uri_with_default_application(const std::string& uri);

// The same for the path's file URI.
std::optional<std::string> open_with_default_application(const std::filesystem::path& path);

}  // namespace platform
