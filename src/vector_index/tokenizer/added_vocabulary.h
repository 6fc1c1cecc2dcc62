#pragma once
// The "added_tokens" of tokenizer.json: tokens such as <s> or <mask> that are cut out of the text
// before the model sees it and map straight to their ids.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vector_index/tokenizer/result.h"

namespace vector_index {

class Normalizer;

struct AddedToken {
  std::uint32_t id = 0;
  std::string content;
  bool single_word = false;
  bool lstrip = false;
  bool rstrip = false;
  bool normalized = false;
};

// A stretch of text: plain text to tokenize, or one added token.
struct TextSegment {
  std::string_view text;
  std::optional<std::uint32_t> token_id;
  std::size_t offset = 0;  // byte offset in the text that was split
};

class AddedVocabulary {
 public:
  // Reads the "added_tokens" array (null or absent gives none). `normalizer` (may be null) is applied to
  // the content of tokens marked "normalized", which are then matched in normalized text.
  static TokResult<AddedVocabulary> from_json(const nlohmann::json* list, const Normalizer* normalizer);

  // Splits raw text on the tokens that match before normalization.
  std::vector<TextSegment> split_raw(std::string_view text) const { return split(text, raw_); }
  // Splits normalized text on the tokens that match after normalization.
  std::vector<TextSegment> split_normalized(std::string_view text) const { return split(text, normalized_); }

  std::optional<std::uint32_t> token_to_id(std::string_view content) const;

 private:
  static std::vector<TextSegment> split(std::string_view text, const std::vector<AddedToken>& tokens);

  std::vector<AddedToken> raw_;
  std::vector<AddedToken> normalized_;
};

}  // namespace vector_index
