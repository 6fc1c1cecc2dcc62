// The shell's plugin commands ("plugin:window|show"...): which the page may call, with what
// arguments, and what each one asks the shell to do. The shell only carries the call out.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "common/json.h"
#include "error/result.h"

namespace shell_core {

struct Capability;

// The plugins a shell can be built with.
enum class ShellPlugin { FileSystem, Dialog, Opener, Updater, Process };

struct WindowShow {};
struct WindowSetTitle {
  std::string title;
};
struct WindowIsVisible {};
struct WindowTitle {};
struct DialogOpen {
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> title;
};
struct OpenPath {
  std::string path;
};
struct OpenUrl {
  std::string url;
};
struct Relaunch {};
struct UpdaterCheck {};
// Installs the offer `check` answered under `rid` (the latest when absent), reporting progress
// as the event `event`.
struct UpdaterDownloadAndInstall {
  std::optional<std::uint64_t> rid;
  std::string event;
};
struct EventListen {
  std::string event;
};
struct EventUnlisten {
  std::string event;
};

using PluginCall = std::variant<WindowShow, WindowSetTitle, WindowIsVisible, WindowTitle, DialogOpen, OpenPath, OpenUrl,
                                Relaunch, UpdaterCheck, UpdaterDownloadAndInstall, EventListen, EventUnlisten>;

// The event that carries download progress when the page names none.
inline constexpr std::string_view kUpdateProgressEvent = "update-download-progress";

// Whether `cmd` names a plugin command ("plugin:" prefix).
bool is_plugin_command(std::string_view cmd);

// Event names: letters, digits, '-', '/', ':' and '_', not empty.
bool is_valid_event_name(std::string_view name);

// Decides a plugin command of the page of window `main`. Refusals (the answer's error text):
// "plugin:{p}|{c} not allowed by the capability of window main" when the capability does not
// grant it; "plugin {p} not initialized" when the shell was built without that plugin;
// "plugin:{p}|{c} is not supported by this shell" for granted commands this shell lacks;
// "invalid args `{key}` for command `{cmd}`: {reason}" for arguments that do not read;
// "Not allowed to open url {url}" for a URL outside the opener's scope;
// "Not allowed to open path {path}" for a relative path.
// `process|relaunch` is the page's name for the granted `process|restart`.
// `updater|download_and_install` takes an optional `rid` and an optional `onEvent` event name.
error::Result<PluginCall, std::string> route_plugin_call(std::string_view cmd, const common::Json& args,
                                                         const Capability& capability,
                                                         const std::set<ShellPlugin>& plugins);

}  // namespace shell_core
