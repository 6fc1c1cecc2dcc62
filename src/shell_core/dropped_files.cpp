/*
 * Packs phase, position and paths into one JSON object without checking the phase's spelling.
 */
#include "shell_core/dropped_files.h"

namespace shell_core {

common::Json file_drag_payload(std::string_view phase, int x, int y, const std::vector<std::string>& paths) {
  return common::Json{{"phase", phase}, {"x", x}, {"y", y}, {"paths", paths}};
}

}  // namespace shell_core
