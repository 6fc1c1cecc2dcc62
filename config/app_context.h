// The application context: the program's built-in configuration (identity, window, security
// policy, local-file scope, embedded front end, updater settings, plugin capability), compiled
// in from the JSON files beside this header and handed to the shell once at start-up.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "shell_core/asset_resolver.h"
#include "shell_core/capability.h"
#include "shell_core/csp.h"
#include "shell_core/embedded_frontend.h"

namespace config {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre, build;
};

// "0.9.17", "1.0.0-rc.1+b5"; fails with "invalid semantic version {text}".
error::Result<SemVer, std::string> parse_semver(std::string_view text);

struct Identity {
  std::string product_name;
  std::string version;
  SemVer semver;
  std::string identifier;
  std::string package_name;
  std::string description;
  std::vector<std::string> authors;
};

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  int width = 800;
  int height = 600;
  bool center = false;
  bool visible = true;
  bool devtools = false;
};

struct SecurityConfig {
  std::vector<shell_core::CspDirective> csp;
  std::string csp_header;  // the policy as sent, hashes of the embedded page included
  bool asset_protocol = false;
  std::vector<std::string> asset_scope;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of a minisign public-key file
  std::string windows_install_mode;
};

// Which plugin commands the page of which window may call.
using Capability = shell_core::Capability;

struct ApplicationContext {
  Identity identity;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  shell_core::AssetResolver assets;
  UpdaterConfig updater;
  Capability capability;
  std::vector<std::string> bundle_icons;
  std::string dev_url;  // development builds only; never loaded by this program

  const WindowConfig* window(std::string_view label) const;
};

// The compiled-in configuration texts.
std::string_view app_config_text();
std::string_view capability_text();

// Reads the configuration texts into a context over `frontend`; the error names what is wrong.
error::Result<ApplicationContext, std::string> parse_application_context(std::string_view app_config,
                                                                         std::string_view capability,
                                                                         const shell_core::EmbeddedFrontend& frontend);

// The context of this build. No error result: a configuration that does not read (only possible
// in a broken build) ends it abnormally with std::runtime_error.
ApplicationContext build_application_context(const shell_core::EmbeddedFrontend& frontend);

}  // namespace config
