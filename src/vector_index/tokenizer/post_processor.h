#pragma once
// The post-processor of tokenizer.json for single texts: special tokens around the sequence and the
// type ids, as TemplateProcessing, RobertaProcessing or BertProcessing describe them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vector_index/tokenizer/result.h"

namespace vector_index {

struct Encoding {
  std::vector<std::uint32_t> ids;
  std::vector<std::uint32_t> type_ids;
  std::vector<std::uint32_t> attention_mask;
};

class PostProcessor {
 public:
  // Reads the "post_processor" object; null gives one that adds nothing.
  static TokResult<PostProcessor> from_json(const nlohmann::json* spec);

  // Number of ids `apply` adds to a single text when special tokens are wanted.
  std::size_t added_tokens() const;

  // Turns the model's ids of one text into the final encoding: special tokens only when
  // `add_special_tokens`, type ids from the template, attention mask 1 everywhere.
  Encoding apply(std::vector<std::uint32_t> ids, bool add_special_tokens) const;

 private:
  struct Piece {
    bool is_sequence = false;
    std::vector<std::uint32_t> special_ids;
    std::uint32_t type_id = 0;
  };
  std::vector<Piece> single_;
};

}  // namespace vector_index
