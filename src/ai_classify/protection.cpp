#include "ai_classify/protection.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <fmt/format.h>

#include "common/text.h"

namespace ai_classify {
namespace {

// Compared with the start of the lower-cased path; plain prefixes.
constexpr std::array<std::string_view, 13> kSystemPrefixes{
    "/system", "/usr/",  "/bin/", "/sbin/",       "/lib/",        "/etc/",       "/var/",
    "/dev/",   "/proc/", "/sys/", "/private/var", "/private/etc", "/private/tmp"};

// The Linux system folders that the list above does not already cover.
constexpr std::array<std::string_view, 5> kLinuxSystemPrefixes{"/boot/", "/run/", "/lib64/", "/lib32/", "/snap/"};

// Where Linux installs add-on applications, like the macOS application folders.
constexpr std::string_view kLinuxAppPrefix = "/opt/";

// Sought anywhere in the lower-cased path.
constexpr std::array<std::string_view, 6> kAppFragments{
    "/applications/", "/application support/", "/frameworks/", ".app/contents/", "/library/", "/usr/local/"};

// Compared with the start of the lower-cased file name, in this order.
constexpr std::array<std::string_view, 20> kProtectedNames{
    ".ds_store",    ".localized", "icon\r",     ".fseventsd", ".spotlight-v100", ".trashes",     ".vol",
    "mach_kernel",  "boot.efi",   "com.apple.", ".apple",     "ntuser.dat",      "pagefile.sys", "hiberfil.sys",
    "swapfile.sys", "config.sys", "io.sys",     "msdos.sys",  "boot.ini",        "ntldr"};

// Sought as whole path components ("/name/").
constexpr std::array<std::string_view, 10> kDevFolders{".git", ".svn",          ".hg",   ".cargo", ".rustup",
                                                       ".npm", ".node_modules", ".venv", ".env",   "__pycache__"};

std::string home_text() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || !common::is_valid_utf8(home)) return {};
  return home;
}

// `path` without trailing separators and trailing "." components ("/" stays "/").
std::string_view without_trailing_dots(std::string_view path) {
  for (;;) {
    if (path.size() > 1 && path.back() == '/') {
      path.remove_suffix(1);
    } else if (path == ".") {
      return {};
    } else if (path.size() >= 2 && path.ends_with("/.")) {
      path.remove_suffix(1);
    } else {
      return path;
    }
  }
}

// The last component; empty for "..", "/" and the empty path.
std::string_view last_component(std::string_view path) {
  path = without_trailing_dots(path);
  if (path.empty() || path == "/") return {};
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name == ".." ? std::string_view{} : name;
}

}  // namespace

std::optional<std::string> is_system_or_app_file(std::string_view path) {
  const std::string lower = common::to_lower(path);
  const std::string home = common::to_lower(home_text());
  const auto starts = [&](std::string_view prefix) { return lower.starts_with(prefix); };
  if (std::any_of(kSystemPrefixes.begin(), kSystemPrefixes.end(), starts) ||
      std::any_of(kLinuxSystemPrefixes.begin(), kLinuxSystemPrefixes.end(), starts)) {
    return "System directory file";
  }
  const auto occurs = [&](std::string_view fragment) { return lower.find(fragment) != std::string::npos; };
  if (std::any_of(kAppFragments.begin(), kAppFragments.end(), occurs) || starts(kLinuxAppPrefix)) {
    return "Application/framework file";
  }
  if (lower.starts_with(fmt::format("{}/.config/", home))) return "User config directory";
  const std::string name = common::to_lower(common::lossy_utf8(last_component(path)));
  if (!name.empty()) {
    for (const auto entry : kProtectedNames) {
      if (name.starts_with(entry)) return fmt::format("Protected system file ({})", entry);
    }
  }
  for (const auto folder : kDevFolders) {
    if (lower.find(fmt::format("/{}/", folder)) != std::string::npos) {
      return fmt::format("Dev environment directory ({})", folder);
    }
  }
  return std::nullopt;
}

ClassifyItem make_protected_item(std::string_view path, std::string_view name, std::string_view reason) {
  ClassifyItem item;
  item.file_path = std::string(path);
  item.file_name = std::string(name);
  item.confidence = 0.0f;
  item.is_protected = true;
  item.protection_reason = std::string(reason);
  return item;
}

std::string get_parent(std::string_view path) {
  path = without_trailing_dots(path);
  if (path.empty() || path == "/") return {};
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(without_trailing_dots(path.substr(0, slash)));
}

}  // namespace ai_classify
