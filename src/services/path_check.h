// The check every command that takes a path makes before it acts (the listings excepted).
#pragma once

#include <optional>
#include <string_view>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// "IO error: the path contains a NUL byte" or "IO error: a name on the path is not valid
// UTF-8 and cannot be told apart" (see FileSystem::check_path), or nothing when `path` is fine.
std::optional<error::AppError> refuse_path(std::string_view path, const platform::FileSystem& files);

}  // namespace commands
