/*
 * Looks for a helper program under the resource folder, then, if `beside` allows, under the
 * executable's folder; the first path whose status can be read wins.
 */
#include "services/helper_tool.h"

#include "platform/executable.h"
#include "platform/file_ops.h"

namespace commands {

std::optional<std::filesystem::path> helper_tool_path(runtime::AppHandle& app, std::string_view name,
                                                      BesideExecutable beside, platform::FileSystem& files) {
  const std::filesystem::path relative = std::filesystem::path("bin") / name;
  const auto there = [&](const std::filesystem::path& path) { return static_cast<bool>(files.status(path, true)); };
  const auto resource = app.resolve_resource(relative);
  if (resource && there(*resource)) return resource;
  // The path resolved but nothing is there, which ends the search in this mode.
  if (resource && beside == BesideExecutable::WhenUnresolved) return std::nullopt;
  const auto dir = platform::executable_dir();
  if (dir && there(*dir / relative)) return *dir / relative;
  return std::nullopt;
}

}  // namespace commands
