/*
 * Serves embedded files from their Brotli-compressed form. `get` normalises the URL path into a
 * key, searches the front end's assets for it, decompresses the match and adds a MIME type taken
 * from the key's extension. Nothing is cached: each successful call decompresses the file again
 * into a string the caller owns.
 */
#include "shell_core/asset_resolver.h"

#include <array>
#include <memory>

#include <brotli/decode.h>

namespace shell_core {

std::string mime_for_asset_path(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // The dot must come after the last slash, so "/v1.2/readme" has no extension. The comparison
  // below is case-sensitive: ".PNG" gets the fallback type.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const auto ext = path.substr(dot);
    for (const auto& [e, type] : kTypes) {
      if (e == ext) return std::string(type);
    }
  }
  return "application/octet-stream";
}

error::Result<std::string, std::string> brotli_decompress(std::string_view compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return error::err(std::string("corrupt compressed asset"));
  std::string out;
  const auto* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  size_t avail_in = compressed.size();
  std::array<uint8_t, 64 * 1024> chunk;
  for (;;) {
    uint8_t* next_out = chunk.data();
    size_t avail_out = chunk.size();
    // The decoder advances `next_in` and `avail_in` itself, so the next round resumes where this
    // one stopped. The whole input is offered from the start, so a request for more input means it
    // was cut short.
    const auto result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // Appended before the result is checked, because the call that reports success can also have
    // written the last bytes. `avail_out` is the unused part of the chunk.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - avail_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // An error, or input that ends before the stream does.
    return error::err(std::string("corrupt compressed asset"));
  }
}

// "/app.js?v=2#top" and "app.js" both become "/app.js", and "?x" becomes "/index.html" because the
// cut comes before the empty test. Percent escapes are not decoded, so an escaped name is looked
// up as written.
std::string AssetResolver::normalise_path(std::string_view url_path) {
  const auto cut = url_path.find_first_of("?#");
  if (cut != std::string_view::npos) url_path = url_path.substr(0, cut);
  if (url_path.empty() || url_path == "/") return "/index.html";
  if (url_path.front() != '/') return "/" + std::string(url_path);
  return std::string(url_path);
}

std::optional<ServedAsset> AssetResolver::get(std::string_view url_path) const {
  const std::string key = normalise_path(url_path);
  for (const auto& asset : frontend_.assets) {
    if (asset.path != key) continue;
    auto bytes = brotli_decompress(asset.brotli);
    // A match that fails to decompress ends the search and looks to the caller like a missing
    // file.
    if (!bytes) return std::nullopt;
    return ServedAsset{key, mime_for_asset_path(key), std::move(bytes).value()};
  }
  return std::nullopt;
}

}  // namespace shell_core
