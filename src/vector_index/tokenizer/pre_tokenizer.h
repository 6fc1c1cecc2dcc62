#pragma once
// The pre-tokenizer stage of tokenizer.json: splits normalized text into the words the model encodes.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vector_index/tokenizer/result.h"

namespace vector_index {

struct Word {
  std::string text;
  bool at_input_start = false;  // begins at the first byte of the whole input
};

class PreTokenizer {
 public:
  virtual ~PreTokenizer() = default;
  // Splits every word further; empty words are dropped. Safe to call from several threads at once.
  virtual std::vector<Word> pre_tokenize(std::vector<Word> words) const = 0;
};

// Builds the pre-tokenizer a tokenizer.json "pre_tokenizer" object describes: Metaspace or a Sequence
// of them. Any other type, or a malformed object, is an error naming it.
TokResult<std::unique_ptr<PreTokenizer>> parse_pre_tokenizer(const nlohmann::json& spec);

}  // namespace vector_index
