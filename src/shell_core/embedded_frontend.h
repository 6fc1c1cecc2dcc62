// The front end as the program carries it: each file Brotli-compressed, keyed by URL path.
#pragma once

#include <span>
#include <string_view>

namespace shell_core {

struct EmbeddedAsset {
  std::string_view path;    // "/index.html", "/assets/index-<hash>.js", ...
  std::string_view brotli;  // the file's bytes, Brotli-compressed
};

// Data with static storage duration (generated at build time); copying only copies views.
struct EmbeddedFrontend {
  std::span<const EmbeddedAsset> assets;
  std::span<const std::string_view> csp_hashes;  // "'sha256-…'" of the page's inline scripts
};

}  // namespace shell_core
