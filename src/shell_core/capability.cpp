/*
 * Answers permission questions from the lists held in the capability; what is not listed is
 * refused.
 */
#include "shell_core/capability.h"

#include <fmt/format.h>

namespace shell_core {

bool Capability::allows(std::string_view plugin, std::string_view command) const {
  static const std::set<std::string, std::less<>> kCore{"app",       "event", "image",   "menu",  "path",
                                                        "resources", "tray",  "webview", "window"};
  // Refuses names that already carry a prefix, so the page cannot use "core:window" to reach a
  // core entry directly; the prefix is added only below.
  if (plugin.find(':') != std::string_view::npos) return false;
  const std::string key = kCore.count(plugin) ? fmt::format("core:{}", plugin) : std::string(plugin);
  const auto it = allow.find(key);
  return it != allow.end() && it->second.count(std::string(command)) > 0;
}

bool Capability::grants_window(std::string_view label) const {
  for (const auto& w : windows) {
    if (w == label) return true;
  }
  return false;
}

bool Capability::opener_allows(std::string_view url) const {
  for (const auto& pattern : opener_scope) {
    const std::string_view p(pattern);
    if (!p.empty() && p.back() == '*') {
      const auto prefix = p.substr(0, p.size() - 1);
      if (url.size() > prefix.size() && url.substr(0, prefix.size()) == prefix) return true;
    } else if (url == p) {
      return true;
    }
  }
  return false;
}

}  // namespace shell_core
