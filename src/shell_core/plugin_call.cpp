/*
 * Turns a plugin command named by the page into a typed PluginCall, or into the error text for its
 * answer. route_plugin_call splits the name, asks refusal whether the capability and the built-in
 * plugins permit it, then looks up the pair in kRoutes and lets that route's reader check the
 * arguments. Nothing is carried out here; the caller acts on the returned variant. The readers
 * share read_arg, so argument errors have one wording.
 */
#include "shell_core/plugin_call.h"

#include <cctype>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "common/json_read.h"
#include "shell_core/capability.h"
#include "shell_core/navigation.h"

namespace shell_core {
namespace {

using common::Json;

// Reads one argument; a missing key reads as null (so optional arguments may be absent).
template <class T>
error::Result<T, std::string> read_arg(std::string_view cmd, const Json& args, std::string_view key) {
  // Static, so that a missing key can be read through a reference without building a new null each
  // time.
  static const Json kNull = nullptr;
  const Json* value = common::find_last(args, key);
  auto read = common::read_json<T>(value ? *value : kNull);
  if (!read) return error::err(common::invalid_args_text(key, cmd, read.error()));
  return std::move(read).value();
}

// Names without a kind, such as "window" and "event", give nullopt, and refusal then leaves out
// the check against the plugin set.
std::optional<ShellPlugin> plugin_kind(std::string_view plugin) {
  if (plugin == "fs") return ShellPlugin::FileSystem;
  if (plugin == "dialog") return ShellPlugin::Dialog;
  if (plugin == "opener") return ShellPlugin::Opener;
  if (plugin == "updater") return ShellPlugin::Updater;
  if (plugin == "process") return ShellPlugin::Process;
  return std::nullopt;  // the shell's own core modules are always there
}

using Routed = error::Result<PluginCall, std::string>;

// A plugin command as the page named it, with what its reading may need.
struct Named {
  std::string_view cmd;      // the whole name, for error texts
  std::string_view plugin;   // "window"
  std::string_view command;  // "set_title"; the page's `process|relaunch` reads as `restart`
  // Both references and the views above borrow from route_plugin_call's arguments, so a Named must
  // not outlive that call.
  const Json& args;
  const Capability& capability;
};

// "plugin:{p}|{c}" as its plugin and command; nothing for any other name.
std::optional<std::pair<std::string_view, std::string_view>> split_name(std::string_view cmd) {
  if (!is_plugin_command(cmd)) return std::nullopt;
  // 7 is the length of "plugin:". From "plugin:process|relaunch" the body is "process|relaunch",
  // which splits at its first bar into "process" and, after the renaming below, "restart".
  const std::string_view body = cmd.substr(7);
  const auto bar = body.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  std::string_view command = body.substr(bar + 1);
  // Renaming happens before the capability check and the route lookup, so both need to know only
  // "restart". Error texts still show the name the page sent.
  if (body.substr(0, bar) == "process" && command == "relaunch") command = "restart";
  return std::pair{body.substr(0, bar), command};
}

// Why the page may not call the command at all; nothing when it may.
std::optional<std::string> refusal(const Named& call, const std::set<ShellPlugin>& plugins) {
  // The capability is asked first, so a command that is neither granted nor built in reports the
  // missing grant.
  if (!call.capability.grants_window("main") || !call.capability.allows(call.plugin, call.command)) {
    return fmt::format("{} not allowed by the capability of window main", call.cmd);
  }
  if (const auto kind = plugin_kind(call.plugin); kind && plugins.count(*kind) == 0) {
    return fmt::format("plugin {} not initialized", call.plugin);
  }
  return std::nullopt;
}

Routed set_title_call(const Named& call) {
  auto title = read_arg<std::string>(call.cmd, call.args, "title");
  if (!title) return error::err(std::move(title).error());
  return PluginCall(WindowSetTitle{std::move(title).value()});
}

// Serves both listen and unlisten, so a name is held to the same character rule either way. The
// command is "unlisten" whenever it is not "listen", because kRoutes sends only these two here; a
// third event command would need its own branch.
Routed event_call(const Named& call) {
  auto event = read_arg<std::string>(call.cmd, call.args, "event");
  if (!event) return error::err(std::move(event).error());
  if (!is_valid_event_name(event.value())) {
    return error::err(common::invalid_args_text(
        "event", call.cmd, "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
  }
  if (call.command == "listen") return PluginCall(EventListen{std::move(event).value()});
  return PluginCall(EventUnlisten{std::move(event).value()});
}

Routed dialog_open_call(const Named& call) {
  auto directory = read_arg<std::optional<bool>>(call.cmd, call.args, "directory");
  if (!directory) return error::err(std::move(directory).error());
  auto multiple = read_arg<std::optional<bool>>(call.cmd, call.args, "multiple");
  if (!multiple) return error::err(std::move(multiple).error());
  auto title = read_arg<std::optional<std::string>>(call.cmd, call.args, "title");
  if (!title) return error::err(std::move(title).error());
  // There are two layers to unwrap: the Result, already known to hold a value, and the optional
  // inside it. Absent flags become false, while an absent title stays nullopt for the shell to
  // see.
  return PluginCall(
      DialogOpen{directory.value().value_or(false), multiple.value().value_or(false), std::move(title).value()});
}

Routed open_url_call(const Named& call) {
  auto url = read_arg<std::string>(call.cmd, call.args, "url");
  if (!url) return error::err(std::move(url).error());
  // Both tests must pass: the capability's scope can narrow what is_external_url accepts but
  // cannot widen it to another scheme.
  if (!call.capability.opener_allows(url.value()) || !is_external_url(url.value())) {
    return error::err(fmt::format("Not allowed to open url {}", url.value()));
  }
  return PluginCall(OpenUrl{std::move(url).value()});
}

Routed open_path_call(const Named& call) {
  auto path = read_arg<std::string>(call.cmd, call.args, "path");
  if (!path) return error::err(std::move(path).error());
  // The empty test must come first, since front() on an empty string is undefined.
  if (path.value().empty() || path.value().front() != '/') {
    return error::err(fmt::format("Not allowed to open path {}", path.value()));
  }
  return PluginCall(OpenPath{std::move(path).value()});
}

Routed download_and_install_call(const Named& call) {
  auto rid = read_arg<std::optional<std::uint64_t>>(call.cmd, call.args, "rid");
  if (!rid) return error::err(std::move(rid).error());
  auto event = read_arg<std::optional<std::string>>(call.cmd, call.args, "onEvent");
  if (!event) return error::err(std::move(event).error());
  // The page's name wins over the default, and whichever is chosen passes through the same check.
  // With no onEvent the progress event is "update-download-progress"; an empty string is not
  // absent and is rejected.
  std::string name = event.value().value_or(std::string(kUpdateProgressEvent));
  if (!is_valid_event_name(name)) {
    return error::err(common::invalid_args_text(
        "onEvent", call.cmd, "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
  }
  // An absent rid is passed on as nullopt instead of being replaced by a number.
  return PluginCall(UpdaterDownloadAndInstall{rid.value(), std::move(name)});
}

// The commands this shell carries out, each with how its arguments read.
struct Route {
  std::string_view plugin;
  std::string_view command;
  // A plain function pointer keeps the table constexpr; the lambdas below convert to it because
  // they capture nothing.
  Routed (*read)(const Named&);
};
// Each plugin and command pair appears once, so the order of rows does not matter. A new command
// needs a row here and, when it has a new result type, an alternative in PluginCall.
constexpr Route kRoutes[] = {
    {"window", "show", [](const Named&) -> Routed { return PluginCall(WindowShow{}); }},
    {"window", "is_visible", [](const Named&) -> Routed { return PluginCall(WindowIsVisible{}); }},
    {"window", "title", [](const Named&) -> Routed { return PluginCall(WindowTitle{}); }},
    {"window", "set_title", set_title_call},
    {"event", "listen", event_call},
    {"event", "unlisten", event_call},
    {"dialog", "open", dialog_open_call},
    {"opener", "open_url", open_url_call},
    {"opener", "open_path", open_path_call},
    {"process", "restart", [](const Named&) -> Routed { return PluginCall(Relaunch{}); }},
    {"updater", "check", [](const Named&) -> Routed { return PluginCall(UpdaterCheck{}); }},
    {"updater", "download_and_install", download_and_install_call},
};

}  // namespace

// substr shortens its count at the end of the string, so a cmd under seven characters compares
// unequal instead of throwing.
bool is_plugin_command(std::string_view cmd) { return cmd.substr(0, 7) == "plugin:"; }

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  // Iterating as unsigned char keeps bytes above 0x7F in the range isalnum accepts.
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  }
  return true;
}

error::Result<PluginCall, std::string> route_plugin_call(std::string_view cmd, const Json& args,
                                                         const Capability& capability,
                                                         const std::set<ShellPlugin>& plugins) {
  const auto name = split_name(cmd);
  // This also catches a name that has the prefix but no bar, such as "plugin:window".
  if (!name) return error::err(fmt::format("{} is not a plugin command", cmd));
  const Named call{cmd, name->first, name->second, args, capability};
  // Refusal comes before the lookup and before any argument is read, so a page without the grant
  // gets the same answer whether or not the command exists or its arguments are well formed.
  if (auto refused = refusal(call, plugins)) return error::err(std::move(*refused));
  for (const Route& route : kRoutes) {
    if (route.plugin == call.plugin && route.command == call.command) return route.read(call);
  }
  // Reached only by commands that passed refusal but have no row in kRoutes.
  return error::err(fmt::format("{} is not supported by this shell", cmd));
}

}  // namespace shell_core
