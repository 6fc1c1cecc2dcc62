/*
 * Classifies URIs by scheme and host to decide whether the page may go there. decide_navigation
 * first allows the two blank pages and the app's own origin, then hands a user's click on an
 * external URL to the default handler, and denies the rest. Its helpers return views into the
 * caller's string, with the letter case unchanged, which is why comparisons go through iequals.
 */
#include "shell_core/navigation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "shell_core/schemes.h"

namespace shell_core {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because tolower is undefined for negative char values.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Host part of "scheme://host[:port]/..." without user info or port.
std::string_view uri_host(std::string_view uri) {
  const auto start = uri.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view rest = uri.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) rest = rest.substr(0, colon);
  return rest;
}

}  // namespace

std::string_view uri_scheme(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const auto scheme = uri.substr(0, colon);
  // Indexing is valid here because a colon at position 0 has already been ruled out.
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  return scheme;
}

bool is_external_url(std::string_view url) {
  static constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "mailto", "tel"};
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  const auto scheme = uri_scheme(url);
  if (scheme.empty()) return false;
  const bool known = std::any_of(kSchemes.begin(), kSchemes.end(), [&](auto s) { return iequals(s, scheme); });
  if (!known) return false;
  if (iequals(scheme, "http") || iequals(scheme, "https")) return !uri_host(url).empty();
  // "mailto:" has 7 characters, not more than 6 + 1, and is refused; "mailto:a" has 8 and passes.
  return url.size() > scheme.size() + 1;
}

Navigation decide_navigation(std::string_view uri, bool user_link_click) {
  if (uri == "about:blank" || uri == "about:srcdoc") return Navigation::Allow;
  const auto scheme = uri_scheme(uri);
  if (iequals(scheme, kAppScheme) && iequals(uri_host(uri), kHost) && uri.substr(scheme.size(), 3) == "://") {
    return Navigation::Allow;
  }
  if (user_link_click && is_external_url(uri)) return Navigation::OpenExternally;
  return Navigation::Deny;
}

}  // namespace shell_core
