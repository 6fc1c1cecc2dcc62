#include "shell_core/plugin_call.h"

#include <cctype>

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
  static const Json kNull = nullptr;
  const Json* value = common::find_last(args, key);
  auto read = common::read_json<T>(value ? *value : kNull);
  if (!read) return error::err(common::invalid_args_text(key, cmd, read.error()));
  return std::move(read).value();
}

std::optional<ShellPlugin> plugin_kind(std::string_view plugin) {
  if (plugin == "fs") return ShellPlugin::FileSystem;
  if (plugin == "dialog") return ShellPlugin::Dialog;
  if (plugin == "opener") return ShellPlugin::Opener;
  if (plugin == "updater") return ShellPlugin::Updater;
  if (plugin == "process") return ShellPlugin::Process;
  return std::nullopt;  // the shell's own core modules are always there
}

error::Result<PluginCall, std::string> event_call(std::string_view cmd, std::string_view command, const Json& args) {
  auto event = read_arg<std::string>(cmd, args, "event");
  if (!event) return error::err(std::move(event).error());
  if (!is_valid_event_name(event.value())) {
    return error::err(common::invalid_args_text(
        "event", cmd, "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
  }
  if (command == "listen") return PluginCall(EventListen{std::move(event).value()});
  return PluginCall(EventUnlisten{std::move(event).value()});
}

error::Result<PluginCall, std::string> download_and_install_call(std::string_view cmd, const Json& args) {
  auto rid = read_arg<std::optional<std::uint64_t>>(cmd, args, "rid");
  if (!rid) return error::err(std::move(rid).error());
  auto event = read_arg<std::optional<std::string>>(cmd, args, "onEvent");
  if (!event) return error::err(std::move(event).error());
  std::string name = event.value().value_or(std::string(kUpdateProgressEvent));
  if (!is_valid_event_name(name)) {
    return error::err(common::invalid_args_text(
        "onEvent", cmd, "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
  }
  return PluginCall(UpdaterDownloadAndInstall{rid.value(), std::move(name)});
}

}  // namespace

bool is_plugin_command(std::string_view cmd) { return cmd.substr(0, 7) == "plugin:"; }

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  }
  return true;
}

error::Result<PluginCall, std::string> route_plugin_call(std::string_view cmd, const Json& args,
                                                         const Capability& capability,
                                                         const std::set<ShellPlugin>& plugins) {
  const std::string_view body = cmd.substr(7);
  const auto bar = body.find('|');
  if (!is_plugin_command(cmd) || bar == std::string_view::npos) {
    return error::err(fmt::format("{} is not a plugin command", cmd));
  }
  const std::string_view plugin = body.substr(0, bar);
  std::string_view command = body.substr(bar + 1);
  if (plugin == "process" && command == "relaunch") command = "restart";

  if (!capability.grants_window("main") || !capability.allows(plugin, command)) {
    return error::err(fmt::format("{} not allowed by the capability of window main", cmd));
  }
  if (const auto kind = plugin_kind(plugin); kind && plugins.count(*kind) == 0) {
    return error::err(fmt::format("plugin {} not initialized", plugin));
  }

  if (plugin == "window") {
    if (command == "show") return PluginCall(WindowShow{});
    if (command == "is_visible") return PluginCall(WindowIsVisible{});
    if (command == "title") return PluginCall(WindowTitle{});
    if (command == "set_title") {
      auto title = read_arg<std::string>(cmd, args, "title");
      if (!title) return error::err(std::move(title).error());
      return PluginCall(WindowSetTitle{std::move(title).value()});
    }
  } else if (plugin == "event" && (command == "listen" || command == "unlisten")) {
    return event_call(cmd, command, args);
  } else if (plugin == "dialog" && command == "open") {
    auto directory = read_arg<std::optional<bool>>(cmd, args, "directory");
    if (!directory) return error::err(std::move(directory).error());
    auto multiple = read_arg<std::optional<bool>>(cmd, args, "multiple");
    if (!multiple) return error::err(std::move(multiple).error());
    auto title = read_arg<std::optional<std::string>>(cmd, args, "title");
    if (!title) return error::err(std::move(title).error());
    return PluginCall(
        DialogOpen{directory.value().value_or(false), multiple.value().value_or(false), std::move(title).value()});
  } else if (plugin == "opener" && command == "open_url") {
    auto url = read_arg<std::string>(cmd, args, "url");
    if (!url) return error::err(std::move(url).error());
    if (!capability.opener_allows(url.value()) || !is_external_url(url.value())) {
      return error::err(fmt::format("Not allowed to open url {}", url.value()));
    }
    return PluginCall(OpenUrl{std::move(url).value()});
  } else if (plugin == "opener" && command == "open_path") {
    auto path = read_arg<std::string>(cmd, args, "path");
    if (!path) return error::err(std::move(path).error());
    if (path.value().empty() || path.value().front() != '/') {
      return error::err(fmt::format("Not allowed to open path {}", path.value()));
    }
    return PluginCall(OpenPath{std::move(path).value()});
  } else if (plugin == "process" && command == "restart") {
    return PluginCall(Relaunch{});
  } else if (plugin == "updater" && command == "check") {
    return PluginCall(UpdaterCheck{});
  } else if (plugin == "updater" && command == "download_and_install") {
    return download_and_install_call(cmd, args);
  }
  return error::err(fmt::format("{} is not supported by this shell", cmd));
}

}  // namespace shell_core
