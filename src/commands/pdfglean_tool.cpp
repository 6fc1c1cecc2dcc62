/*
 * Finds the helper program in the app's resources, or next to the executable when the resource
 * lookup gives no path.
 */
#include "commands/pdfglean_tool.h"

#include <system_error>

#include "platform/executable.h"

namespace commands {

std::optional<std::filesystem::path> pdfglean_tool_path(app::AppHandle& app) {
  const std::filesystem::path relative = std::filesystem::path("bin") / "pdfglean";
  std::optional<std::filesystem::path> candidate = app.resolve_resource(relative);
  if (!candidate) {
    const auto dir = platform::executable_dir();
    if (!dir) return std::nullopt;
    candidate = *dir / relative;
  }
  std::error_code ec;
  const auto status = std::filesystem::status(*candidate, ec);
  // A candidate that does not exist ends the search; the executable's folder is not tried after a
  // resource path.
  if (ec || !std::filesystem::exists(status)) return std::nullopt;
  return candidate;
}

}  // namespace commands
