// The capability of a window: which plugin commands its page may call, and the scopes of the
// file-system and opener plugins.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace shell_core {

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  bool local = true;                                   // pages of the application only
  std::map<std::string, std::set<std::string>> allow;  // "core:window" / "dialog" → commands
  std::vector<std::string> fs_scope;
  std::vector<std::string> opener_scope;  // URL patterns with a trailing "*"

  // `plugin` as the page names it ("window", "dialog"); core modules are looked up as "core:X".
  bool allows(std::string_view plugin, std::string_view command) const;
  bool grants_window(std::string_view label) const;
  // Whether `url` matches one of the opener's patterns.
  bool opener_allows(std::string_view url) const;
};

}  // namespace shell_core
