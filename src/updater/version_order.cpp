/*
 * Orders semantic versions. `is_newer` strips a leading `v`, parses both texts and asks
 * `compare_versions`, which decides on the first number that differs and looks at the pre-release
 * parts only when all three are equal. Those are then compared identifier by identifier.
 */
#include "updater/version_order.h"

#include <vector>

namespace updater {
namespace {

std::vector<std::string_view> identifiers(std::string_view pre) {
  std::vector<std::string_view> out;
  while (!pre.empty()) {
    const auto dot = pre.find('.');
    // Without a dot, `npos` as the length takes the rest: `rc.1` yields `rc`, then `1`.
    out.push_back(pre.substr(0, dot));
    if (dot == std::string_view::npos) break;
    pre.remove_prefix(dot + 1);
  }
  return out;
}

bool numeric(std::string_view id) {
  return !id.empty() && id.find_first_not_of("0123456789") == std::string_view::npos;
}

// Numeric identifiers by value and before alphanumeric ones, which compare as ASCII.
int compare_identifier(std::string_view a, std::string_view b) {
  const bool an = numeric(a), bn = numeric(b);
  // Digits are compared by length, then as text, so a long number cannot overflow: 9 precedes 10
  // by length, 10 precedes 12 by text.
  if (an && bn) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;  // no leading zeros in a valid version
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  if (an != bn) return an ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compare_pre(std::string_view a, std::string_view b) {
  // An empty part marks a full release, which follows its own pre-releases: 1.0.0 comes after
  // 1.0.0-rc.1.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  const auto ia = identifiers(a), ib = identifiers(b);
  for (std::size_t i = 0; i < ia.size() && i < ib.size(); ++i) {
    if (const int c = compare_identifier(ia[i], ib[i]); c != 0) return c;
  }
  // With all shared identifiers equal, the shorter list comes first: `alpha` precedes `alpha.1`.
  return ia.size() == ib.size() ? 0 : (ia.size() < ib.size() ? -1 : 1);
}

std::string_view without_v(std::string_view text) {
  return !text.empty() && (text.front() == 'v' || text.front() == 'V') ? text.substr(1) : text;
}

}  // namespace

int compare_versions(const config::SemVer& a, const config::SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  return compare_pre(a.pre, b.pre);
}

error::Result<bool, std::string> is_newer(std::string_view offered, std::string_view running) {
  auto a = config::parse_semver(without_v(offered));
  if (!a) return error::err(std::move(a).error());
  auto b = config::parse_semver(without_v(running));
  if (!b) return error::err(std::move(b).error());
  return compare_versions(a.value(), b.value()) > 0;
}

}  // namespace updater
