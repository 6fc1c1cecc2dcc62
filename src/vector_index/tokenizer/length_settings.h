#pragma once
// The "truncation" and "padding" settings of tokenizer.json, for single texts.

#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "vector_index/tokenizer/post_processor.h"
#include "vector_index/tokenizer/result.h"

namespace vector_index {

struct Truncation {
  std::size_t max_length = 0;  // special tokens included
  bool keep_end = false;       // direction "Left": the first ids are dropped
};

struct Padding {
  std::optional<std::size_t> fixed_length;  // strategy {"Fixed": n}; none for "BatchLongest"
  std::size_t multiple_of = 0;              // 0 or 1: no rounding
  bool pad_left = false;
  std::uint32_t pad_id = 0;
  std::uint32_t pad_type_id = 0;
};

// null or absent gives no setting.
TokResult<std::optional<Truncation>> parse_truncation(const nlohmann::json* spec);
TokResult<std::optional<Padding>> parse_padding(const nlohmann::json* spec);

// Keeps at most `limit` ids of the model's output.
void truncate(std::vector<std::uint32_t>& ids, const Truncation& truncation, std::size_t limit);

// Pads `encoding` to `length` (rounded up to the multiple), never shortening it.
void pad(Encoding& encoding, const Padding& padding, std::size_t length);

}  // namespace vector_index
