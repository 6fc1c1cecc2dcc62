// Looks up the embedded front end's files by URL path and gives them back decompressed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error/result.h"
#include "shell_core/embedded_frontend.h"

namespace shell_core {

struct ServedAsset {
  std::string path;       // the file's key, "/index.html" for "/"
  std::string mime_type;  // from the extension: text/html, text/javascript, text/css...
  std::string bytes;      // decompressed
};

// "/index.html" → "text/html"; unknown extensions give "application/octet-stream".
std::string mime_for_asset_path(std::string_view path);

// Brotli-decompresses `compressed`; fails with "corrupt compressed asset".
error::Result<std::string, std::string> brotli_decompress(std::string_view compressed);

// Borrows the frontend's data, which has static storage duration. Thread-safe (read-only).
class AssetResolver {
 public:
  explicit AssetResolver(EmbeddedFrontend frontend) : frontend_(frontend) {}

  // The key `url_path` names: query and fragment dropped, "" and "/" mean "/index.html".
  static std::string normalise_path(std::string_view url_path);

  // The file under `url_path`, or nothing when there is none or it does not decompress.
  std::optional<ServedAsset> get(std::string_view url_path) const;

  const EmbeddedFrontend& frontend() const { return frontend_; }

 private:
  EmbeddedFrontend frontend_;
};

}  // namespace shell_core
