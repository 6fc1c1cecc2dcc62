// The names of listed entries, in their order (tests only).
#pragma once

#include <string>
#include <vector>

#include "services/file_entry.h"

namespace testsupport {

inline std::vector<std::string> names_of(const std::vector<commands::FileEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

}  // namespace testsupport
