#include "updater/manifest.h"

#include <fmt/format.h>

namespace updater {
namespace {

using common::Json;

std::optional<std::string> text_at(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The object that holds "url" and "signature" for `platform`.
const Json* package_of(const Json& manifest, std::string_view platform) {
  const auto platforms = manifest.find("platforms");
  if (platforms != manifest.end()) {
    if (!platforms->is_object()) return nullptr;
    const auto it = platforms->find(std::string(platform));
    return it != platforms->end() && it->is_object() ? &*it : nullptr;
  }
  return manifest.contains("url") ? &manifest : nullptr;
}

}  // namespace

std::string_view platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#else
  return "linux-unknown";
#endif
}

error::Result<Release, std::string> parse_manifest(std::string_view text, std::string_view platform) {
  Json manifest = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    return error::err(std::string("the update manifest is not a JSON object"));
  }
  Release release;
  auto version = text_at(manifest, "version");
  if (!version) return error::err(std::string("the update manifest has no version"));
  release.version = std::move(*version);
  release.notes = text_at(manifest, "notes");
  release.date = text_at(manifest, "pub_date");
  const Json* package = package_of(manifest, platform);
  if (package == nullptr) return error::err(fmt::format("the update manifest has no package for {}", platform));
  auto url = text_at(*package, "url");
  auto signature = text_at(*package, "signature");
  if (!url || !signature) return error::err(fmt::format("the update manifest's package for {} lacks its url or signature", platform));
  if (url->rfind("https://", 0) != 0) return error::err(fmt::format("the update package URL {} is not HTTPS", *url));
  release.url = std::move(*url);
  release.signature = std::move(*signature);
  release.raw = std::move(manifest);
  return release;
}

}  // namespace updater
