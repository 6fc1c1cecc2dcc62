// Where the icon helper lives. The command table's row looks it up and hands it to the body.
#pragma once

#include <filesystem>
#include <optional>

#include "services/helper_tool.h"

namespace commands {

// `bin/iconpeek` in the resource folder when it exists there, else beside the executable when
// it exists there; nothing otherwise.
inline std::optional<std::filesystem::path> iconpeek_tool_path(runtime::AppHandle& app, platform::FileSystem& files) {
  return helper_tool_path(app, "iconpeek", BesideExecutable::WhenMissing, files);
}

}  // namespace commands
