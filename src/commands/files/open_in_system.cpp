#include "commands/files/open_in_system.h"

#include <fmt/format.h>

namespace commands {

error::AppResult<error::Unit> open_in_system(const std::string& path, platform::FileSystem& files) {
  if (auto failure = files.open_with_desktop(path)) {
    return error::err(error::AppError::Other(fmt::format("Failed to open in system: {}", *failure)));
  }
  return error::Unit{};
}

}  // namespace commands
