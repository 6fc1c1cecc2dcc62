// Files dragged onto the window from another program: the paths of a `text/uri-list` and
// what the page is told about the drag.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace shell_core {

// The event that tells the page about a drag of files from another program.
inline constexpr std::string_view kFileDragEvent = "window-file-drag";

// The local files a `text/uri-list` names, in order: one URI a line (CRLF or LF), "#" lines
// are comments. Only `file:` URIs whose host is empty or "localhost" count; the path is
// percent-decoded and must be absolute. Lines that fail any of this are left out.
std::vector<std::filesystem::path> local_paths_of_uri_list(std::string_view text);

// The event's payload: {"phase": "over" | "leave" | "drop", "x", "y", "paths"} with the
// position in the window's coordinates (CSS pixels at zoom 1) and, at a drop, the paths.
common::Json file_drag_payload(std::string_view phase, int x, int y,
                               const std::vector<std::filesystem::path>& paths = {});

}  // namespace shell_core
