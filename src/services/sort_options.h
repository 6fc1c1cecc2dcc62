// The `options` argument of `sort_entries`.
#pragma once

#include <string>

#include "common/json_record.h"

namespace commands {

struct SortOptions {
  std::string field;  // "name", "size", "modified" or "kind"; anything else sorts by name
  bool ascending = true;
};

}  // namespace commands

template <>
struct common::JsonRecord<commands::SortOptions> {
  using R = commands::SortOptions;
  static constexpr std::string_view name = "struct SortOptions";
  static constexpr auto fields = std::tuple{required("field", &R::field), required("ascending", &R::ascending)};
};
