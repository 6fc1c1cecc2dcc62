// Where carrying out a plan may put a file: only into the file's own folder or a folder below it,
// reached through plain names. The plan comes back from the page, so its folders are checked
// before anything is created or moved.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ai_classify {

// Why `target_folder` may not receive the file at `file_path`, judged on the text alone
// (separators repeated and "." components do not count); nothing when it may. Refused: a
// target that is not strictly below the file's folder, and one whose part below that folder
// holds a ".." component or a backslash.
std::optional<std::string> refuse_target_folder(std::string_view file_path, std::string_view target_folder);

}  // namespace ai_classify
