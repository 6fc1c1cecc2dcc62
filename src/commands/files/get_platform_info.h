// Command `get_platform_info` (sync; runs on the blocking pool, since it reads the user's folder
// names from a file): the platform description with the sidebar's quick-access folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_record.h"
#include "platform/file_ops_fwd.h"
#include "platform/names.h"
#include "platform/user_dirs.h"

namespace commands {

struct QuickAccessEntry {
  std::string label;
  std::string icon_type;
  std::string path;

  bool operator==(const QuickAccessEntry&) const = default;
};

struct PlatformInfo {
  std::string os;
  bool is_mobile = false;
  std::string home;       // lossy text of the home folder, "/" when there is none
  std::string separator;  // "/"
  // Home, Desktop, Documents, Downloads, Pictures, Music, then Movies (macOS) or Videos (Linux)
  std::vector<QuickAccessEntry> quick_access;
};

// The description for a given home folder (none: "/"), platform and desktop user folders:
// each quick-access folder is the user folder of its key when `user_dirs` names one, else
// its usual name joined with the home folder. Pure.
PlatformInfo platform_info_for(const std::optional<std::filesystem::path>& home, const platform::PlatformNames& names,
                               const platform::UserDirs& user_dirs);

// Body of `get_platform_info`: `dirs_home()`, the host's names and the user folders of the
// desktop (`platform::read_user_dirs` through `files`; none without a home folder). Never fails.
PlatformInfo get_platform_info(platform::FileSystem& files);

}  // namespace commands

template <>
struct common::JsonRecord<commands::QuickAccessEntry> {
  using R = commands::QuickAccessEntry;
  static constexpr std::string_view name = "struct QuickAccessEntry";
  static constexpr auto fields = std::tuple{required("label", &R::label), required("icon_type", &R::icon_type),
                                            required("path", &R::path)};
};

template <>
struct common::JsonRecord<commands::PlatformInfo> {
  using R = commands::PlatformInfo;
  static constexpr std::string_view name = "struct PlatformInfo";
  static constexpr auto fields = std::tuple{required("os", &R::os), required("is_mobile", &R::is_mobile),
                                            required("home", &R::home), required("separator", &R::separator),
                                            required("quick_access", &R::quick_access)};
};
