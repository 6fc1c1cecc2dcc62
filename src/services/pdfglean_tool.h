// Where the PDF text helper lives.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "runtime/app_handle.h"

namespace commands {

// `bin/pdfglean` in the resource folder; beside the executable only when the resource path
// cannot be resolved at all. Nothing when the chosen file does not exist.
std::optional<std::filesystem::path> pdfglean_tool_path(runtime::AppHandle& app);
// The same where the host may have no handle (then there is no helper).
inline std::optional<std::filesystem::path> pdfglean_tool_path(const std::shared_ptr<runtime::AppHandle>& app) {
  return app ? pdfglean_tool_path(*app) : std::nullopt;
}

}  // namespace commands
