// Values that name the platform we run on. The rules elsewhere stay as written for
// macOS; only these values follow the platform, so tests can use either set.
#pragma once

#include <array>
#include <string_view>

namespace platform {

struct PlatformNames {
  std::string_view os;                                // `get_platform_info`'s `os`
  std::string_view root_volume_name;                  // name of the volume mounted at "/"
  std::array<std::string_view, 2> ort_library_names;  // ONNX Runtime file names, preferred first
  std::string_view videos_place;                      // label and usual folder name of the seventh quick-access entry
};

inline constexpr PlatformNames kMacosNames{
    "macos", "Macintosh HD", {"libonnxruntime.dylib", "libonnxruntime.dylib"}, "Movies"};
inline constexpr PlatformNames kLinuxNames{
    "linux", "File System", {"libonnxruntime.so.1", "libonnxruntime.so"}, "Videos"};

// The values of the platform this program was built for.
inline constexpr const PlatformNames& kHost = kLinuxNames;

}  // namespace platform
