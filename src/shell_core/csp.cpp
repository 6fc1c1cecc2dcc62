/*
 * Turns configured directives into one policy string and computes the hashes that let a page's
 * inline scripts run under it. build_csp walks the directives in order, resolves braced roles
 * through role_source, and joins the results with "; ". inline_script_hashes finds script elements
 * with regular expressions and yields sources already quoted in the form build_csp appends.
 */
#include "shell_core/csp.h"

#include <regex>

#include <fmt/format.h>
#include <openssl/sha.h>

#include "common/base64.h"
#include "shell_core/schemes.h"

namespace shell_core {
namespace {

std::optional<std::string> role_source(std::string_view role) {
  if (role == "ipc") return fmt::format("{}:", kIpcScheme);
  if (role == "ipc-http") return fmt::format("http://{}.{}", kIpcScheme, kHost);
  if (role == "app") return fmt::format("{}:", kAppScheme);
  if (role == "app-http") return fmt::format("http://{}.{}", kAppScheme, kHost);
  if (role == "asset") return fmt::format("{}:", kAssetScheme);
  if (role == "asset-url") return fmt::format("{}://{}", kAssetScheme, kHost);
  if (role == "asset-http") return fmt::format("http://{}.{}", kAssetScheme, kHost);
  return std::nullopt;
}

std::string sha256_source(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return fmt::format("'sha256-{}'",
                     common::base64_encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest)));
}

}  // namespace

error::Result<std::string, std::string> build_csp(std::span<const CspDirective> directives,
                                                  std::span<const std::string_view> hashes) {
  std::vector<std::string> parts;
  for (const auto& [name, sources] : directives) {
    std::string text = name;
    for (const auto& source : sources) {
      // "{ipc}" has five characters, so substr(1, 3) yields the role "ipc". A bare "{}" fails the
      // size test and is copied as a literal source.
      if (source.size() > 2 && source.front() == '{' && source.back() == '}') {
        auto resolved = role_source(std::string_view(source).substr(1, source.size() - 2));
        // The first unknown role ends the build, so no partial policy is returned.
        if (!resolved) return error::err(fmt::format("unknown source role {}", source));
        text += ' ' + *resolved;
      } else {
        text += ' ' + source;
      }
    }
    // Hashes go only into a directive spelled exactly "default-src"; without one they appear
    // nowhere.
    if (name == "default-src") {
      for (auto hash : hashes) text += fmt::format(" {}", hash);
    }
    parts.push_back(std::move(text));
  }
  return fmt::format("{}", fmt::join(parts, "; "));
}

std::vector<std::string> inline_script_hashes(std::string_view html) {
  // [\s\S] is used because "." does not match line breaks, and the lazy *? ends each script at its
  // first closing tag.
  static const std::regex script(R"(<script\b([^>]*)>([\s\S]*?)</script\s*>)", std::regex::icase);
  // Start or whitespace must precede src, so data-src does not count.
  static const std::regex src_attr(R"((^|\s)src\s*=)", std::regex::icase);
  std::vector<std::string> out;
  // The iterator and its matches point into this copy, so it must outlive the loop.
  const std::string text(html);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), script); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    if (std::regex_search(m[1].str(), src_attr)) continue;
    out.push_back(sha256_source(m[2].str()));
  }
  return out;
}

}  // namespace shell_core
