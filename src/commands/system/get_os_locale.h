// Command `get_os_locale` (sync, on the delivering thread): the user's preferred language.
#pragma once

#include <optional>
#include <string>

namespace commands {

// The language tag of the locale environment (`platform::preferred_language`), e.g. "zh-CN";
// nothing (null) for C/POSIX or when none is set. Never fails.
std::optional<std::string> get_os_locale();

}  // namespace commands
