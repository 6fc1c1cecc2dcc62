// Opening a path with the desktop's default application for it (GIO), without a shell.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// Asks GIO to launch the default application for the path's file URI and returns once the
// launch is under way. Nothing on success, else GIO's description of the failure.
std::optional<std::string> open_with_default_application(const std::filesystem::path& path);

// The opener a command uses; tests pass their own.
using Opener = std::function<std::optional<std::string>(const std::filesystem::path&)>;

}  // namespace platform
