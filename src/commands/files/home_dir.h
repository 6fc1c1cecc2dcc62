// Command `home_dir` (sync, on the delivering thread): the home folder.
#pragma once

#include <string>

#include "error/app_error.h"

namespace commands {

// Body of `home_dir`: the home folder as text; "Cannot get home directory" (Other) when
// neither HOME nor USERPROFILE is usable.
error::AppResult<std::string> home_dir();

}  // namespace commands
