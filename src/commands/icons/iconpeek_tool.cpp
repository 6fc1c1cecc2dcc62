#include "commands/icons/iconpeek_tool.h"

#include "platform/executable.h"
#include "platform/file_ops.h"

namespace commands {

std::optional<std::filesystem::path> iconpeek_tool_path(runtime::AppHandle& app, platform::FileSystem& files) {
  const std::filesystem::path relative = std::filesystem::path("bin") / "iconpeek";
  // Its metadata can be read: it exists. Whether it can run shows when it is started.
  if (auto resource = app.resolve_resource(relative); resource && files.status(*resource, true)) return resource;
  if (auto dir = platform::executable_dir(); dir && files.status(*dir / relative, true)) return *dir / relative;
  return std::nullopt;
}

}  // namespace commands
