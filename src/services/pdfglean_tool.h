// Where the PDF text helper lives.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "services/helper_tool.h"

namespace commands {

// `bin/pdfglean` in the resource folder; beside the executable only when the resource path
// cannot be resolved at all. Nothing when the chosen file does not exist.
inline std::optional<std::filesystem::path> pdfglean_tool_path(runtime::AppHandle& app, platform::FileSystem& files) {
  return helper_tool_path(app, "pdfglean", BesideExecutable::WhenUnresolved, files);
}
// The same where the host may have no handle (then there is no helper).
inline std::optional<std::filesystem::path> pdfglean_tool_path(const std::shared_ptr<runtime::AppHandle>& app,
                                                               platform::FileSystem& files) {
  return app ? pdfglean_tool_path(*app, files) : std::nullopt;
}

}  // namespace commands
