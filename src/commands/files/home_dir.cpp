/*
 * Turns the optional path from `dirs_home` into the command's answer: its text, or an error.
 */
#include "commands/files/home_dir.h"

#include "services/home.h"
#include "common/text.h"

namespace commands {

error::AppResult<std::string> home_dir() {
  const auto home = dirs_home();
  if (!home) return error::err(error::AppError::Other("Cannot get home directory"));
  return common::path_text(*home);
}

}  // namespace commands
