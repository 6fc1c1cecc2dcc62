// The `options` argument of `sort_entries`.
#pragma once

#include <string>

#include "common/json_read.h"

namespace commands {

struct SortOptions {
  std::string field;  // "name", "size", "modified" or "kind"; anything else sorts by name
  bool ascending = true;
};

}  // namespace commands

template <>
struct common::JsonRead<commands::SortOptions> {
  static common::ReadResult<commands::SortOptions> read(const common::Json& v);
};
