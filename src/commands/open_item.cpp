/*
 * Lets refuse_path judge the path before the opener gets it; a text returned by the opener means
 * failure and goes into the error.
 */
#include "commands/open_item.h"

#include <fmt/format.h>

#include "commands/path_check.h"

namespace commands {

error::AppResult<error::Unit> open_in_system(const std::string& path, const platform::Opener& opener) {
  if (auto refusal = refuse_path(path)) return error::err(*refusal);
  if (auto failure = opener(path)) {
    return error::err(error::AppError::Other(fmt::format("Failed to open in system: {}", *failure)));
  }
  return error::Unit{};
}

}  // namespace commands
