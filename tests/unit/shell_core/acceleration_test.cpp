/*
 * Checks how a graphics probe becomes a decision about WebKit's compositing. A device is described
 * by its EGL extension string, which is classed as software or not; the devices found and a
 * forced-software flag then give Never or WebKitDefault.
 */
#include "shell_core/acceleration.h"

#include <gtest/gtest.h>

namespace shell_core {
namespace {

constexpr const char* kLlvmpipe = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
constexpr const char* kIntel = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";
constexpr const char* kNvidia = "EGL_NV_device_cuda EGL_EXT_device_drm EGL_EXT_device_persistent_id";

TEST(Acceleration, ASoftwareDeviceIsKnownByItsExtensionToken) {
  struct Case {
    const char* extensions;
    bool software;
  };
  // The token has to match as a whole word: a longer word that contains it does not count, while
  // its place in the string and spaces around it make no difference.
  const Case cases[] = {
      {kLlvmpipe, true},
      {"EGL_EXT_device_drm_render_node EGL_MESA_device_software", true},
      {"  EGL_MESA_device_software  ", true},
      {kIntel, false},
      {kNvidia, false},
      {"EGL_MESA_device_software_not", false},
      {"XEGL_MESA_device_software", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_software_device(c.extensions), c.software) << c.extensions;
}

TEST(Acceleration, CompositingIsTurnedOffOnlyWhereRenderingIsKnownToBeSoftware) {
  struct Case {
    GraphicsProbe probe;
    Acceleration expected;
  };
  // One hardware device keeps the default, as does an empty list, where nothing is known. The flag
  // wins over both.
  const Case cases[] = {
      {{{kLlvmpipe}, false}, Acceleration::Never},       {{{kIntel, kLlvmpipe}, false}, Acceleration::WebKitDefault},
      {{{kNvidia}, false}, Acceleration::WebKitDefault}, {{{}, false}, Acceleration::WebKitDefault},
      {{{kIntel}, true}, Acceleration::Never},           {{{}, true}, Acceleration::Never},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_acceleration(c.probe), c.expected) << c.probe.devices.size();
}

TEST(Acceleration, LibglAlwaysSoftwareCountsWhenSetToOtherThanZero) {
  EXPECT_FALSE(forces_software(nullptr));
  // An empty value counts like an unset one.
  EXPECT_FALSE(forces_software(""));
  EXPECT_FALSE(forces_software("0"));
  EXPECT_TRUE(forces_software("1"));
  EXPECT_TRUE(forces_software("true"));
}

}  // namespace
}  // namespace shell_core
