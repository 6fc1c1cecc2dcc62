/*
 * Fills the probe step by step; each early return hands back what is known so far, so the
 * environment flag is set even without EGL.
 */
#include "shell/graphics_probe.h"

#include <epoxy/egl.h>

#include <array>
#include <cstdlib>

namespace shell {

shell_core::GraphicsProbe probe_graphics() {
  shell_core::GraphicsProbe probe;
  probe.software_forced = shell_core::forces_software(std::getenv("LIBGL_ALWAYS_SOFTWARE"));
  // Must come before the calls below: epoxy aborts the process when a function it is asked for has
  // no provider.
  if (!epoxy_has_egl() || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_enumeration")) return probe;
  std::array<EGLDeviceEXT, 16> devices{};
  EGLint count = 0;
  if (!eglQueryDevicesEXT(static_cast<EGLint>(devices.size()), devices.data(), &count)) return probe;
  for (EGLint i = 0; i < count; ++i) {
    const char* extensions = eglQueryDeviceStringEXT(devices[static_cast<std::size_t>(i)], EGL_EXTENSIONS);
    // A device without a list still gets an entry, an empty one.
    probe.devices.emplace_back(extensions != nullptr ? extensions : "");
  }
  return probe;
}

}  // namespace shell
