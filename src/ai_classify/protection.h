// Which files a classification must never touch, the plan item it gives them, and the folder
// beside which a file's category folder is proposed. Text only: nothing reads the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ai_classify/records.h"

namespace ai_classify {

// The reason why the file at `path` is protected, or nothing: system folders (the Linux ones
// /boot, /run, /lib64, /lib32 and /snap too), application and framework folders (and /opt), the user's configuration
// folder ($HOME/.config, read on every call), file-system bookkeeping names and development tool folders, first match
// wins.
std::optional<std::string> is_system_or_app_file(std::string_view path);

// The plan item of a protected file: empty category fields, confidence 0, protected.
ClassifyItem make_protected_item(std::string_view path, std::string_view name, std::string_view reason);

// The folder part of `path` as text; empty for "/", the empty path and a bare name.
std::string get_parent(std::string_view path);

}  // namespace ai_classify
