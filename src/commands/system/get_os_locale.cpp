/*
 * Hands on the platform layer's answer unchanged, an empty one included.
 */
#include "commands/system/get_os_locale.h"

#include "platform/locale.h"

namespace commands {

std::optional<std::string> get_os_locale() { return platform::preferred_language(); }

}  // namespace commands
