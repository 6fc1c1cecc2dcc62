#pragma once
// The normalizer stage of tokenizer.json: text in, normalized text out.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vector_index/tokenizer/result.h"

namespace vector_index {

class Normalizer {
 public:
  virtual ~Normalizer() = default;
  // `text` is well-formed UTF-8; so is the result. Fails when the result would pass
  // `max_bytes` or a regex needs too much work on this text. Safe to call from several threads
  // at once.
  virtual TokResult<std::string> normalize(std::string_view text, std::size_t max_bytes) const = 0;
};

// Builds the normalizer a tokenizer.json "normalizer" object describes: Sequence, Precompiled,
// Replace (String or Regex pattern), NFC, NFD, NFKC, NFKD, Lowercase, Strip, Prepend.
// Any other type, or a malformed object, is an error naming it; so is a Sequence nested more
// than 8 deep, more than 64 components, or a pattern or inserted text past its bound
// (tokenizer/limits.h).
TokResult<std::unique_ptr<Normalizer>> parse_normalizer(const nlohmann::json& spec);

}  // namespace vector_index
