/*
 * Turns two JSON texts, the application configuration and the capability, into one
 * `ApplicationContext`, checking them on the way. Small readers each fill one part of it and
 * report trouble by throwing, so they carry no error results of their own.
 * `parse_application_context` runs them inside one try block and converts what they throw into an
 * error result. `build_application_context` feeds it the built-in texts and turns an error back
 * into an exception. A context is therefore handed out only when every part has been read.
 */
#include "config/app_context.h"

#include <regex>
#include <stdexcept>

#include <fmt/format.h>

#include "common/json.h"

namespace config {
namespace {

using common::Json;

// Typed access that throws on a missing key or a wrong type; caught by the parser below.
const Json& at(const Json& object, const char* key) {
  // A value that is not an object gets the same message as an absent key, so the error names the
  // key that was wanted. A wrong type is caught later, by the caller's `get`. The returned
  // reference points into `object` and lives no longer than it does.
  if (!object.is_object() || !object.contains(key)) throw std::runtime_error(fmt::format("missing `{}`", key));
  return object.at(key);
}

// Throws unless the value is an array holding only strings; an empty array gives an empty list.
std::vector<std::string> strings(const Json& list) { return list.get<std::vector<std::string>>(); }

Identity read_identity(const Json& conf) {
  Identity id;
  id.product_name = at(conf, "productName").get<std::string>();
  id.version = at(conf, "version").get<std::string>();
  // The version is kept both as text and parsed, and a malformed one stops the whole configuration
  // from being read.
  auto semver = parse_semver(id.version);
  if (!semver) throw std::runtime_error(semver.error());
  id.semver = std::move(semver).value();
  id.identifier = at(conf, "identifier").get<std::string>();
  const Json& package = at(conf, "package");
  id.package_name = at(package, "name").get<std::string>();
  id.description = at(package, "description").get<std::string>();
  id.authors = strings(at(package, "authors"));
  return id;
}

WindowConfig read_window(const Json& w) {
  WindowConfig out;
  // Only the label is required, since `window()` finds windows by it. For the keys below, `value`
  // uses its second argument when the key is absent, which keeps the defaults of `WindowConfig`,
  // such as a width of 800. A key that is present with the wrong type still throws.
  out.label = at(w, "label").get<std::string>();
  out.url = w.value("url", std::string("index.html"));
  out.title = w.value("title", out.title);
  out.width = w.value("width", out.width);
  out.height = w.value("height", out.height);
  out.center = w.value("center", out.center);
  out.visible = w.value("visible", out.visible);
  out.devtools = w.value("devtools", out.devtools);
  return out;
}

SecurityConfig read_security(const Json& security, const shell_core::EmbeddedFrontend& frontend) {
  SecurityConfig out;
  for (const auto& [name, sources] : at(security, "csp").items()) out.csp.emplace_back(name, strings(sources));
  // The header is built from the directives just collected plus the front end's hashes, so the
  // loop above has to finish first.
  auto header = shell_core::build_csp(out.csp, frontend.csp_hashes);
  if (!header) throw std::runtime_error(header.error());
  out.csp_header = std::move(header).value();
  const Json& asset = at(security, "assetProtocol");
  out.asset_protocol = at(asset, "enable").get<bool>();
  out.asset_scope = strings(at(asset, "scope"));
  return out;
}

UpdaterConfig read_updater(const Json& updater) {
  UpdaterConfig out;
  out.endpoints = strings(at(updater, "endpoints"));
  out.pubkey = at(updater, "pubkey").get<std::string>();
  out.windows_install_mode = at(at(updater, "windows"), "installMode").get<std::string>();
  for (const auto& url : out.endpoints) {
    if (url.rfind("https://", 0) != 0) throw std::runtime_error(fmt::format("updater endpoint {} is not HTTPS", url));
  }
  return out;
}

Capability read_capability(const Json& cap) {
  Capability out;
  out.identifier = at(cap, "identifier").get<std::string>();
  out.windows = strings(at(cap, "windows"));
  // Local unless the capability says otherwise; the other keys read here must be present.
  out.local = cap.value("local", true);
  for (const auto& [plugin, commands] : at(cap, "allow").items()) {
    const auto list = strings(commands);
    // The set drops commands listed twice for a plugin.
    out.allow[plugin] = std::set<std::string>(list.begin(), list.end());
  }
  const Json& scopes = at(cap, "scopes");
  out.fs_scope = strings(at(scopes, "fs"));
  out.opener_scope = strings(at(scopes, "opener"));
  return out;
}

void check_dev_url(const std::string& url) {
  static const std::regex form(R"(^https?://[A-Za-z0-9.\-\[\]:]+(:[0-9]{1,5})?(/.*)?$)");
  if (!std::regex_match(url, form)) throw std::runtime_error(fmt::format("malformed development URL {}", url));
}

}  // namespace

error::Result<SemVer, std::string> parse_semver(std::string_view text) {
  // Each of the three numbers is 0 or starts with a nonzero digit, so `1.02.3` is refused. The
  // groups after `-` and `+` are optional and read as empty strings when absent: `1.2.3+b5` gives
  // an empty `pre` and `b5` as `build`.
  static const std::regex form(
      R"(^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(?:-([0-9A-Za-z\-]+(?:\.[0-9A-Za-z\-]+)*))?(?:\+([0-9A-Za-z\-]+(?:\.[0-9A-Za-z\-]+)*))?$)");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(text.begin(), text.end(), m, form)) {
    return error::err(fmt::format("invalid semantic version {}", text));
  }
  try {
    return SemVer{std::stoull(m[1].str()), std::stoull(m[2].str()), std::stoull(m[3].str()), m[4].str(), m[5].str()};
  } catch (const std::exception&) {
    return error::err(fmt::format("invalid semantic version {}", text));
  }
}

// The first window with the label wins, and null means there is none. The pointer refers into
// `windows`, so it must not outlive that list or a change to it.
const WindowConfig* ApplicationContext::window(std::string_view label) const {
  for (const auto& w : windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

error::Result<ApplicationContext, std::string> parse_application_context(std::string_view app_config,
                                                                         std::string_view capability,
                                                                         const shell_core::EmbeddedFrontend& frontend) {
  // A repeated key is an error in both texts, so no setting can be silently overridden by a second
  // copy.
  auto conf = common::parse_json(app_config, common::DuplicateKeys::Refuse);
  if (!conf) return error::err(fmt::format("application configuration: {}", conf.error()));
  auto cap = common::parse_json(capability, common::DuplicateKeys::Refuse);
  if (!cap) return error::err(fmt::format("capability: {}", cap.error()));
  try {
    const Json& c = conf.value();
    std::vector<WindowConfig> windows;
    for (const auto& w : at(at(c, "app"), "windows")) windows.push_back(read_window(w));
    const Json& build = at(c, "build");
    std::string dev_url = build.value("devUrl", std::string());
    // An absent or empty `devUrl` means none is set and skips the check.
    if (!dev_url.empty()) check_dev_url(dev_url);
    // Braced initialisers run from left to right, so with several mistakes the earliest part
    // listed here is the one reported.
    ApplicationContext context{read_identity(c),
                               std::move(windows),
                               read_security(at(at(c, "app"), "security"), frontend),
                               shell_core::AssetResolver(frontend),
                               read_updater(at(at(c, "plugins"), "updater")),
                               read_capability(cap.value()),
                               strings(at(at(c, "bundle"), "icon")),
                               std::move(dev_url)};
    return context;
  } catch (const std::exception& e) {
    return error::err(fmt::format("application configuration: {}", e.what()));
  }
}

ApplicationContext build_application_context(const shell_core::EmbeddedFrontend& frontend) {
  auto context = parse_application_context(app_config_text(), capability_text(), frontend);
  // Throws outside any try block here, so the exception reaches the caller.
  if (!context) throw std::runtime_error(context.error());
  return std::move(context).value();
}

}  // namespace config
