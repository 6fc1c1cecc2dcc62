// The two places the model files come from (the model hub and its mirror), their URLs, the
// short labels shown in progress, and which one is tried first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vector_index {

inline constexpr std::string_view kModelUrlPath = "/intfloat/multilingual-e5-small/resolve/main/onnx/model.onnx";
inline constexpr std::string_view kTokenizerUrlPath = "/intfloat/multilingual-e5-small/resolve/main/tokenizer.json";
inline constexpr std::string_view kDefaultHub = "https://huggingface.co";
inline constexpr std::string_view kDefaultMirror = "https://hf-mirror.com";

// Base URLs (scheme, host, optional port; no trailing slash).
struct ModelSources {
  std::string hub = std::string(kDefaultHub);
  std::string mirror = std::string(kDefaultMirror);

  // SORVANTA_MODEL_HUB and SORVANTA_MODEL_MIRROR when set and not empty, else the defaults.
  static ModelSources from_env();

  std::string hub_url(std::string_view path) const { return hub + std::string(path); }
  std::string mirror_url(std::string_view path) const { return mirror + std::string(path); }
};

// The host name of a URL: without scheme, user, port and path ("https://hf-mirror.com/x" →
// "hf-mirror.com").
std::string host_of(std::string_view url);

// The mirror's host name when `url` contains that name without its top-level domain, else the
// hub's host name when `url` contains it, else `url` itself.
std::string source_label(const ModelSources& sources, std::string_view url);
// The same with the sources of the environment.
std::string source_label(std::string_view url);

// Whether the mirror goes first: the one reachable source when exactly one is; otherwise the
// mirror only for a system language starting with "zh".
bool use_mirror_first(bool official_reachable, bool mirror_reachable, const std::optional<std::string>& language);

}  // namespace vector_index
