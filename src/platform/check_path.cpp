// FileSystem::check_path: paths that would act on another path.
#include <dirent.h>

#include <string>

#include "common/text.h"
#include "platform/file_ops.h"

namespace platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// True when `folder` holds a name that is not valid UTF-8 and is shown as `shown`.
bool has_lossy_twin(const std::string& folder, std::string_view shown) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!common::is_valid_utf8(name) && common::lossy_utf8(name) == shown) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::error_code FileSystem::check_path(std::string_view path) const {
  if (path.find('\0') != std::string_view::npos) return FsErrc::nul_in_path;
  if (path.find(kReplacement) == std::string_view::npos) return {};
  // Each component that shows U+FFFD, against the names of the folder that holds it.
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (component.find(kReplacement) != std::string_view::npos &&
        has_lossy_twin(std::string(path.substr(0, start)), component)) {
      return FsErrc::name_not_utf8;
    }
    start = end + 1;
  }
  return {};
}

}  // namespace platform
