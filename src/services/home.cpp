/*
 * Passes the question to common::home_folder and adds no rule.
 */
#include "services/home.h"

#include "common/own_files.h"

namespace commands {

std::optional<std::filesystem::path> dirs_home() { return common::home_folder(); }

}  // namespace commands
