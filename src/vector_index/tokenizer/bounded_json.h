#pragma once
// JSON parsing with bounds on size, nesting depth and the number of values, checked while the
// text is read, so a hostile file is refused before it costs deep recursion or gigabytes.

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vector_index/tokenizer/result.h"

namespace vector_index {

struct JsonBounds {
  std::size_t max_bytes;
  std::size_t max_depth;
  std::size_t max_values;  // every value and every object key counts
};

// The document, or a message: "is not valid JSON: ...", or which bound it passes.
TokResult<nlohmann::json> parse_bounded_json(std::string_view text, const JsonBounds& bounds);

}  // namespace vector_index
