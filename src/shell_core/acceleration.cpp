/*
 * Turns what was probed about the graphics devices into a choice between no compositing and
 * WebKit's default.
 */
#include "shell_core/acceleration.h"

#include <algorithm>

namespace shell_core {

bool is_software_device(std::string_view extensions) {
  constexpr std::string_view kSoftware = "EGL_MESA_device_software";
  while (!extensions.empty()) {
    const auto start = extensions.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    extensions.remove_prefix(start);
    const auto end = extensions.find(' ');
    // Compares whole space-separated names, so a longer name that merely contains this one does
    // not match. For the last name `end` is npos and `substr` takes the rest.
    if (extensions.substr(0, end) == kSoftware) return true;
    if (end == std::string_view::npos) return false;
    extensions.remove_prefix(end);
  }
  return false;
}

Acceleration choose_acceleration(const GraphicsProbe& probe) {
  if (probe.software_forced) return Acceleration::Never;
  // `all_of` is true for an empty list, so without the first test a machine with no listed devices
  // would count as software. One hardware device among several is enough for WebKit's default.
  const bool all_software = !probe.devices.empty() && std::all_of(probe.devices.begin(), probe.devices.end(),
                                                                  [](const auto& d) { return is_software_device(d); });
  return all_software ? Acceleration::Never : Acceleration::WebKitDefault;
}

bool forces_software(const char* libgl_always_software) {
  if (libgl_always_software == nullptr) return false;
  const std::string_view value(libgl_always_software);
  return !value.empty() && value != "0";
}

}  // namespace shell_core
