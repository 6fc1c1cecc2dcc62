#include "services/pdfglean_tool.h"

#include "platform/executable.h"
#include "platform/file_status.h"

namespace commands {

std::optional<std::filesystem::path> pdfglean_tool_path(runtime::AppHandle& app) {
  const std::filesystem::path relative = std::filesystem::path("bin") / "pdfglean";
  std::optional<std::filesystem::path> candidate = app.resolve_resource(relative);
  if (!candidate) {
    const auto dir = platform::executable_dir();
    if (!dir) return std::nullopt;
    candidate = *dir / relative;
  }
  // Its metadata can be read: it exists. Whether it can run is the runner's business.
  if (!platform::file_status(candidate->string(), true)) return std::nullopt;
  return candidate;
}

}  // namespace commands
