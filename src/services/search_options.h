// The `options` argument of `search_files`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json_record.h"

namespace commands {

struct SearchOptions {
  std::string pattern;
  std::optional<std::uint64_t> max_depth;  // absent or null: the scan's default
  bool include_hidden = false;
};

}  // namespace commands

// `pattern` and `include_hidden` are required; a key given twice is refused.
template <>
struct common::JsonRecord<commands::SearchOptions> {
  using R = commands::SearchOptions;
  static constexpr std::string_view name = "struct SearchOptions";
  static constexpr auto fields = std::tuple{required("pattern", &R::pattern), defaulted("max_depth", &R::max_depth),
                                            required("include_hidden", &R::include_hidden)};
};
