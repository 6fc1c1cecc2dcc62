/*
 * Describes the platform and builds the sidebar's quick-access list. get_platform_info gathers the
 * home folder, the host's names and the desktop's user folders, and platform_info_for combines
 * them without reading anything itself. Each folder path comes from the desktop's setting if there
 * is one, else from the usual name under the home folder.
 */
#include "commands/files/get_platform_info.h"

#include <array>

#include "services/home.h"
#include "services/path_names.h"
#include "common/text.h"
#include "platform/names.h"
#include "platform/user_dirs.h"

namespace commands {
namespace {

// The views own no text, so the names a QuickFolder is built from must outlive it.
struct QuickFolder {
  std::string_view label;
  std::string_view icon_type;
  std::string_view folder;    // joined with the home folder; empty for the home folder itself
  std::string_view user_dir;  // its key among the desktop's user folders
};

// The order here is the order of the answer. The key DOWNLOAD is singular, unlike its label, as in
// the desktop's own user folder settings.
std::array<QuickFolder, 7> quick_folders(const platform::PlatformNames& names) {
  return {{
      {"Home", "home", "", ""},
      {"Desktop", "desktop", "Desktop", "DESKTOP"},
      {"Documents", "documents", "Documents", "DOCUMENTS"},
      {"Downloads", "downloads", "Downloads", "DOWNLOAD"},
      {"Pictures", "pictures", "Pictures", "PICTURES"},
      {"Music", "music", "Music", "MUSIC"},
      {names.videos_place, "movies", names.videos_place, "VIDEOS"},
  }};
}

// The folder the desktop names for `q`, else its usual name under the home folder.
std::string quick_folder_path(const QuickFolder& q, const std::string& home_raw, const platform::UserDirs& user_dirs) {
  // With home /home/a and no MUSIC entry the result is /home/a/Music; an entry is used as it
  // stands, even outside the home folder.
  if (const auto named = user_dirs.find(std::string(q.user_dir)); named != user_dirs.end()) return named->second;
  return join_path(home_raw, q.folder);
}

}  // namespace

PlatformInfo platform_info_for(const std::optional<std::filesystem::path>& home, const platform::PlatformNames& names,
                               const platform::UserDirs& user_dirs) {
  const std::string home_raw = home ? home->native() : std::string("/");
  PlatformInfo info{.os = std::string(names.os),
                    .is_mobile = false,
                    .home = common::lossy_utf8(home_raw),
                    .separator = std::string(1, '/'),
                    .quick_access = {}};
  for (const auto& q : quick_folders(names)) {
    // The home entry skips the user folder lookup. The others are joined from the raw home path
    // and converted to text last, so bytes that are not valid UTF-8 are not replaced before the
    // join.
    const std::string path = q.folder.empty() ? info.home
                                              : common::lossy_utf8(quick_folder_path(q, home_raw, user_dirs));
    info.quick_access.push_back({std::string(q.label), std::string(q.icon_type), path});
  }
  return info;
}

PlatformInfo get_platform_info(platform::FileSystem& files) {
  const auto home = dirs_home();
  // The user folders are looked up from the home folder, so without one the map stays empty and
  // the usual names apply.
  const platform::UserDirs user_dirs = home ? platform::read_user_dirs(home->native(), files) : platform::UserDirs{};
  return platform_info_for(home, platform::kHost, user_dirs);
}

}  // namespace commands
