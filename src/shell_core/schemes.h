// The URL schemes of the desktop shell and the forms the security policy names them by.
#pragma once

#include <string_view>

namespace shell_core {

inline constexpr std::string_view kHost = "localhost";
// Serves the embedded front end: sorvanta://localhost/index.html.
inline constexpr std::string_view kAppScheme = "sorvanta";
// The local-file protocol: asset://localhost/<percent-encoded absolute path>.
inline constexpr std::string_view kAssetScheme = "asset";
// Names the IPC bridge in the policy (requests travel through a script message handler).
inline constexpr std::string_view kIpcScheme = "ipc";

// "sorvanta://localhost/index.html".
inline constexpr std::string_view kStartUrl = "sorvanta://localhost/index.html";

}  // namespace shell_core
