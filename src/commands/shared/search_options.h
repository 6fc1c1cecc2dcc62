// The `options` argument of `search_files`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json_read.h"

namespace commands {

struct SearchOptions {
  std::string pattern;
  std::optional<std::uint64_t> max_depth;  // absent or null: the scan's default
  bool include_hidden = false;
};

}  // namespace commands

// `pattern` and `include_hidden` are required; a key given twice is refused.
template <>
struct common::JsonRead<commands::SearchOptions> {
  static common::ReadResult<commands::SearchOptions> read(const common::Json& v);
};
