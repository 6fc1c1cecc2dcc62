// The names a folder holds, for tests that check what a write left beside it.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace testsupport {

// The names in `folder` (not below it).
inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace testsupport
