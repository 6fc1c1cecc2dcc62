// Files dragged onto the window from another program: what the page is told about the drag.
// The dropped `text/uri-list` is read by `platform::local_paths_of_uri_list`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace shell_core {

// The event that tells the page about a drag of files from another program.
inline constexpr std::string_view kFileDragEvent = "window-file-drag";

// The event's payload: {"phase": "over" | "leave" | "drop", "x", "y", "paths"} with the
// position in the window's coordinates (CSS pixels at zoom 1) and, at a drop, the paths.
common::Json file_drag_payload(std::string_view phase, int x, int y, const std::vector<std::string>& paths = {});

}  // namespace shell_core
