// The user's standard folders as the desktop names them: the XDG user directories that
// `xdg-user-dirs-update` writes to `user-dirs.dirs` (localised, e.g. "$HOME/Dokumente").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_ops_fwd.h"

namespace platform {

// Folder by key, the part between "XDG_" and "_DIR" ("DESKTOP", "DOCUMENTS", "DOWNLOAD",
// "PICTURES", "MUSIC", "VIDEOS"...).
using UserDirs = std::map<std::string, std::string>;

// The folders a `user-dirs.dirs` text names. A line reads XDG_{KEY}_DIR="{value}", blanks
// allowed around "="; the value is "$HOME/{folder}" (joined with `home`; "$HOME" alone is
// the home folder) or an absolute path, a backslash taking the next character as it is,
// trailing "/" dropped. Comments, unquoted and relative values are skipped; the last line of
// a key wins. Pure.
UserDirs parse_user_dirs(std::string_view text, const std::string& home);

// Where that file lies: `xdg_config_home`/user-dirs.dirs when that is an absolute path, else
// `home`/.config/user-dirs.dirs. Pure.
std::string user_dirs_file(const std::string& home, const std::optional<std::string>& xdg_config_home);

// The folders of the file that `user_dirs_file` names for `home` and $XDG_CONFIG_HOME (up to
// 64 KiB of it, read through `files`); none when it is missing or not a readable regular file.
UserDirs read_user_dirs(const std::string& home, FileSystem& files);

}  // namespace platform
