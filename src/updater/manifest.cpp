/*
 * Reads an update manifest into a Release, or returns a message that says what is wrong. The JSON
 * is parsed first, then the version is taken from the top level, and the package for the platform
 * is looked up last. Version, URL and signature are required, while notes and date may be absent.
 * The signature is only carried along as text here, not checked.
 */
#include "updater/manifest.h"

#include <fmt/format.h>

namespace updater {
namespace {

using common::Json;

// A key given twice keeps its last value.
std::optional<std::string> text_at(const Json& object, std::string_view key) {
  const Json* value = common::find_last(object, key);
  // A value of another type counts as absent, so a numeric "version" gives the "no version" error.
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// The object that holds "url" and "signature" for `platform`.
const Json* package_of(const Json& manifest, std::string_view platform) {
  // Once "platforms" is present it alone decides: a platform missing from it is not looked up at
  // the top level.
  if (const Json* platforms = common::find_last(manifest, "platforms")) {
    const Json* package = common::find_last(*platforms, platform);
    return package != nullptr && package->is_object() ? package : nullptr;
  }
  return common::find_last(manifest, "url") != nullptr ? &manifest : nullptr;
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
  // Bounded depth: a deeply nested member is refused here rather than copied recursively later.
  auto parsed = common::parse_json(text, common::DuplicateKeys::Keep);
  // `package` below points into the parsed document, so `parsed` has to live until the fields are
  // copied out.
  if (!parsed) return error::err(fmt::format("the update manifest cannot be read: {}", parsed.error()));
  const Json& manifest = parsed.value();
  if (!manifest.is_object()) return error::err(std::string("the update manifest is not a JSON object"));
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
  if (!url || !signature)
    return error::err(fmt::format("the update manifest's package for {} lacks its url or signature", platform));
  if (url->rfind("https://", 0) != 0) return error::err(fmt::format("the update package URL {} is not HTTPS", *url));
  release.url = std::move(*url);
  release.signature = std::move(*signature);
  return release;
}

}  // namespace updater
