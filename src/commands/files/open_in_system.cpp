/*
 * Passes a path that `refuse_path` accepts to the desktop; a value coming back from
 * `open_with_desktop` describes a failure, and no value means success.
 */
#include "commands/files/open_in_system.h"

#include <fmt/format.h>

#include "services/path_check.h"
#include "platform/file_ops.h"

namespace commands {

error::AppResult<error::Unit> open_in_system(const std::string& path, platform::FileSystem& files) {
  if (auto refusal = refuse_path(path, files)) return error::err(*refusal);
  if (auto failure = files.open_with_desktop(path)) {
    return error::err(error::AppError::Other(fmt::format("Failed to open in system: {}", *failure)));
  }
  return error::Unit{};
}

}  // namespace commands
