// The update manifest ("latest.json"): the newest release, its notes and date, and per
// platform the package's URL and its minisign signature. Only these fields are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "error/result.h"

namespace updater {

struct Release {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;  // "pub_date" as given
  std::string url;                  // always https
  std::string signature;            // Base64 of a minisign signature file
};

// This build's platform key in a manifest ("linux-x86_64", "linux-aarch64"...).
std::string_view platform_key();

// Reads a manifest for `platform`: "platforms" → {platform} → "url", "signature", or the same two
// keys at the top level. Read by `common::parse_json` (nesting bounded; a repeated key keeps its
// last value). A package URL that is not https is refused.
error::Result<Release, std::string> parse_manifest(std::string_view text, std::string_view platform);

}  // namespace updater
