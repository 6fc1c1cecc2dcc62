// What the shell learns of the machine's graphics before it makes the web view.
#pragma once

#include "shell_core/acceleration.h"

namespace shell {

// The EGL devices' extension lists (EGL_EXT_device_enumeration: no display is opened and no
// driver loaded, so this costs milliseconds) and LIBGL_ALWAYS_SOFTWARE. Main thread.
shell_core::GraphicsProbe probe_graphics();

}  // namespace shell
