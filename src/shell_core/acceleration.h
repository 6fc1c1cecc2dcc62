// Whether the page's compositing may use the GPU. On a machine whose only GL renderer is a
// software one, WebKit's compositing and GPU painting run on it and cost far more CPU than
// painting without compositing: each frame of a small animation redraws the whole window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell_core {

enum class Acceleration {
  WebKitDefault,  // a hardware device, or nothing known: WebKit decides
  Never,          // software rendering only: no compositing
};

// What the shell learned of the machine's graphics before making the web view.
struct GraphicsProbe {
  std::vector<std::string> devices;  // EGL_EXTENSIONS of each EGL device; empty when they cannot be listed
  bool software_forced = false;      // LIBGL_ALWAYS_SOFTWARE set to other than "0" or ""
};

// Whether one device's extension list names it a software renderer (EGL_MESA_device_software).
bool is_software_device(std::string_view extensions);

// Never when rendering is known to be software (forced, or every device listed is software);
// otherwise WebKit's own choice.
Acceleration choose_acceleration(const GraphicsProbe& probe);

// LIBGL_ALWAYS_SOFTWARE's value as Mesa reads it: set, and neither empty nor "0".
bool forces_software(const char* libgl_always_software);

}  // namespace shell_core
