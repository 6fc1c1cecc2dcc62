#include "commands/files/get_platform_info.h"

#include <array>

#include "commands/shared/home.h"
#include "commands/shared/path_names.h"
#include "common/text.h"
#include "platform/names.h"

namespace commands {
namespace {

struct QuickFolder {
  std::string_view label;
  std::string_view icon_type;
  std::string_view folder;  // joined with the home folder; empty for the home folder itself
};

constexpr std::array<QuickFolder, 7> kQuickFolders = {{
    {"Home", "home", ""},
    {"Desktop", "desktop", "Desktop"},
    {"Documents", "documents", "Documents"},
    {"Downloads", "downloads", "Downloads"},
    {"Pictures", "pictures", "Pictures"},
    {"Music", "music", "Music"},
    {"Movies", "movies", "Movies"},
}};

}  // namespace

PlatformInfo platform_info_for(const std::optional<std::filesystem::path>& home, std::string_view os) {
  const std::string home_raw = home ? home->native() : std::string("/");
  PlatformInfo info{.os = std::string(os),
                    .is_mobile = false,
                    .home = common::lossy_utf8(home_raw),
                    .separator = std::string(1, '/'),
                    .quick_access = {}};
  for (const auto& q : kQuickFolders) {
    const std::string path = q.folder.empty() ? info.home : common::lossy_utf8(join_path(home_raw, q.folder));
    info.quick_access.push_back({std::string(q.label), std::string(q.icon_type), path});
  }
  return info;
}

PlatformInfo get_platform_info() { return platform_info_for(dirs_home(), platform::kHost.os); }

error::AppResult<std::string> home_dir() {
  const auto home = dirs_home();
  if (!home) return error::err(error::AppError::Other("Cannot get home directory"));
  return common::path_text(*home);
}

}  // namespace commands
