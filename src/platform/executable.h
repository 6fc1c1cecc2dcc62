// Where the running program and its resources lie.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The running executable's file; nothing when it cannot be found.
std::optional<std::filesystem::path> executable_path();

// The folder holding the running executable; nothing when it cannot be found.
std::optional<std::filesystem::path> executable_dir();

// Where an install keeps the program's resources (the helper programs in bin/, ONNX
// Runtime), relative to the parent of the program's folder: PREFIX/lib/sorvanta beside
// PREFIX/bin.
inline constexpr std::string_view kInstalledResourceDir = "lib/sorvanta";

// The resource folder of a program in `exe_dir`: `exe_dir`/../lib/sorvanta when that is a
// folder (an install), else `exe_dir` itself (a build tree, helpers in its bin/).
std::filesystem::path resource_dir_for(const std::filesystem::path& exe_dir);

// `resource_dir_for` the running executable's folder; nothing when that cannot be found.
std::optional<std::filesystem::path> resource_dir();

}  // namespace platform
