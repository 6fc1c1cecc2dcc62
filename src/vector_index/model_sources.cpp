/*
 * Picks the base URLs of hub and mirror, reduces URLs to host names for labels, and decides which
 * source goes first. Labels come from a substring search that tests the mirror before the hub.
 * Nothing is cached: the one-argument source_label reads the environment on each call.
 */
#include "vector_index/model_sources.h"

#include <cstdlib>

namespace vector_index {

namespace {

std::string base_from_env(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  std::string base = (value != nullptr && *value != '\0') ? std::string(value) : std::string(fallback);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

ModelSources ModelSources::from_env() {
  return {base_from_env("SORVANTA_MODEL_HUB", kDefaultHub), base_from_env("SORVANTA_MODEL_MIRROR", kDefaultMirror)};
}

std::string host_of(std::string_view url) {
  if (auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  // The path goes first, so that an '@' or ':' inside it is not taken for a user or port.
  url = url.substr(0, url.find_first_of("/?#"));
  if (auto at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
  // A bracketed IPv6 host has colons of its own: "[::1]:8080" gives "[::1]".
  if (!url.empty() && url.front() == '[') return std::string(url.substr(0, url.find(']') + 1));
  return std::string(url.substr(0, url.find(':')));
}

std::string source_label(const ModelSources& sources, std::string_view url) {
  const std::string mirror_host = host_of(sources.mirror);
  const auto dot = mirror_host.rfind('.');
  const std::string mirror_name = dot == std::string::npos ? mirror_host : mirror_host.substr(0, dot);
  if (!mirror_name.empty() && url.find(mirror_name) != std::string_view::npos) return mirror_host;
  const std::string hub_host = host_of(sources.hub);
  if (!hub_host.empty() && url.find(hub_host) != std::string_view::npos) return hub_host;
  return std::string(url);
}

std::string source_label(std::string_view url) { return source_label(ModelSources::from_env(), url); }

bool use_mirror_first(bool official_reachable, bool mirror_reachable, const std::optional<std::string>& language) {
  // When the flags differ, mirror_reachable alone tells which source answered.
  if (official_reachable != mirror_reachable) return mirror_reachable;
  return language && language->size() >= 2 && language->compare(0, 2, "zh") == 0;
}

}  // namespace vector_index
