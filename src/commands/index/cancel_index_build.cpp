/*
 * Passes the request to `cancel_build` and turns its true or false into an answer or an error.
 */
#include "commands/index/cancel_index_build.h"

#include <fmt/format.h>

#include "commands/index/running_builds.h"

namespace commands {

error::Result<std::string, std::string> cancel_index_build(const std::string& root) {
  if (!cancel_build(root)) return error::err(fmt::format("No index build running: {}", root));
  return std::string("Index build cancelling");
}

}  // namespace commands
