#pragma once
// The normalizer stage of tokenizer.json: text in, normalized text out.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vector_index/tokenizer/result.h"

namespace vector_index {

class Normalizer {
public:
    virtual ~Normalizer() = default;
    // `text` is well-formed UTF-8; so is the result. Safe to call from several threads at once.
    virtual std::string normalize(std::string_view text) const = 0;
};

// Builds the normalizer a tokenizer.json "normalizer" object describes: Sequence, Precompiled,
// Replace (String or Regex pattern), NFC, NFD, NFKC, NFKD, Lowercase, Strip, Prepend.
// Any other type, or a malformed object, is an error naming it.
TokResult<std::unique_ptr<Normalizer>> parse_normalizer(const nlohmann::json& spec);

}  // namespace vector_index
