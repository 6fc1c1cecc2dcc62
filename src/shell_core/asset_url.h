// The local-file protocol's URLs: asset://localhost/<percent-encoded absolute path>.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "error/result.h"

namespace shell_core {

// Decodes %XX escapes; fails on a malformed escape or an encoded NUL.
error::Result<std::string, std::string> percent_decode(std::string_view text);

// The file a local-file URL names. The path part after the host is percent-decoded; the page's
// form "/%2Fhome%2Fa.png" and the plain form "/home/a.png" both give "/home/a.png". Query
// and fragment are ignored. Fails ("not a local-file URL", "bad host {}", "bad escape",
// "path must be absolute") when the URL cannot name a file.
error::Result<std::filesystem::path, std::string> asset_path_from_uri(std::string_view uri);

// The page's URL for `path` (every byte outside A-Z a-z 0-9 - _ . ! ~ * ' ( ) escaped).
std::string asset_uri_for_path(const std::filesystem::path& path);

}  // namespace shell_core
