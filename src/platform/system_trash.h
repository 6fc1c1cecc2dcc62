// The desktop's trash as the freedesktop.org trash standard lays it out: a trash folder
// holds the items in `files/` and, for each, `info/<name>.trashinfo`:
//
//   [Trash Info]
//   Path=/home/me/a%20b.txt          (percent-encoded; relative to the volume for a volume trash)
//   DeletionDate=2026-12-16T17:04:05 (local time)
//
// The home trash is `$XDG_DATA_HOME/Trash` (`~/.local/share/Trash` when that is unset or not
// absolute). An item on another file system goes to that volume's `$topdir/.Trash/$uid` (when
// `.Trash` is a sticky folder, not a link) else `$topdir/.Trash-$uid`; it is never copied.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"

namespace platform {

class FileSystem;

// One trash folder: `root`/files and `root`/info. `topdir` is the volume's top folder for a
// volume trash, empty for the home trash.
struct TrashDir {
  std::filesystem::path root;
  std::filesystem::path topdir;

  std::filesystem::path files() const { return root / "files"; }
  std::filesystem::path info() const { return root / "info"; }
  // The info file of the item named `name` in `files()`.
  std::filesystem::path info_file(std::string_view name) const;
};

// The home trash of the home folder `home`, by `XDG_DATA_HOME`.
TrashDir home_trash(const std::filesystem::path& home);

// The volume trash folders of mounted file systems other than the home trash's that exist now
// (`$topdir/.Trash/$uid` and `$topdir/.Trash-$uid` holding `files/`), in mount order.
std::vector<TrashDir> volume_trashes(FileSystem& files);

// The trash folder among `dirs` whose `files/` holds `item` directly; nothing when none does.
std::optional<TrashDir> trash_dir_holding(const std::vector<TrashDir>& dirs, const std::filesystem::path& item);

// Percent-encoding of a path's bytes for `Path=`: letters, digits, "-._~/" stay as they are.
std::string encode_trash_path(std::string_view raw);
// The bytes of an encoded path; nothing when a "%" is not followed by two hex digits.
std::optional<std::string> decode_trash_path(std::string_view encoded);

// The absolute path that an info file gives for the item `path` (lexically, its last component
// kept as written: a link is trashed itself).
std::filesystem::path origin_path(const std::filesystem::path& path);

// The info file's text for `original` (raw bytes, as `Path=` should hold it) deleted at `when`.
std::string trash_info_text(std::string_view original, std::time_t when);
// The decoded `Path=` of an info file's text, made absolute against `dir.topdir` for a volume
// trash, without "." steps or a trailing separator. Nothing when the text has no readable
// `[Trash Info]` path, when the path has a ".." step (encoded or not) or a NUL byte, when it is
// relative in the home trash, or when, for a volume trash, it does not lie below `dir.topdir`
// (checked step by step; links are the caller's to check).
std::optional<std::filesystem::path> trash_info_original(std::string_view text, const TrashDir& dir);
// The `DeletionDate=` of an info file's text ("2026-12-16T17:04:05", local time); nothing when it
// is missing or not such a date.
std::optional<std::time_t> trash_info_deletion_date(std::string_view text);
// The same date as the local clock showed it: seconds from 1970-01-01T00:00:00 of that clock, no
// zone applied. Compared with `local_clock`, it needs no guess at the offset of a repeated hour.
std::optional<std::int64_t> trash_info_local_date(std::string_view text);
// The local clock at `when`, counted as `trash_info_local_date` counts.
std::int64_t local_clock(std::time_t when);

// The name tried for the `n`th time (n >= 2) when `name` is taken in the trash: "{stem} {n}{.ext}"
// ("report.txt" → "report 2.txt", "notes" → "notes 2", ".env" → ".env 2"), so that it begins with
// the item's stem and keeps its extension.
std::string numbered_trash_name(std::string_view name, unsigned n);

// The host's move to the trash over `files`' own calls (status, make_dir, write_new_file,
// rename_no_replace, remove_tree): the info file is created first (claiming the name), then the
// item renamed into `files/`; when the rename fails the info file is removed again and the item
// stays where it was. Answers the item's path in the trash.
error::Result<std::filesystem::path, std::string> trash_item(const std::filesystem::path& path, FileSystem& files);

}  // namespace platform
