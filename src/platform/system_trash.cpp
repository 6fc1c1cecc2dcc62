/*
 * Moves items into the desktop trash and reads back what its info files say. `trash_item` picks
 * the home trash when the item is on the same device, else a trash on the item's own volume,
 * because an item gets there by rename, which cannot cross file systems. It first writes an info
 * file to claim a name, then renames the item to that name. The reading half decodes the original
 * path and the deletion date from such text and refuses what is malformed. File operations go
 * through the `FileSystem` passed in.
 */
#include "platform/system_trash.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include <fmt/format.h>

#include "common/own_files.h"
#include "platform/file_ops.h"
#include "platform/mount_point.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The highest number tried for one item name before `trash_item` gives up.
constexpr unsigned kMaxNames = 10000;

std::string reason(const std::error_code& ec) { return ec.message(); }

bool is_plain_dir(const struct stat& st) { return S_ISDIR(st.st_mode); }

// Creates `path` as a private folder unless a folder is already there (links not followed).
std::error_code ensure_private_dir(const fs::path& path, FileSystem& files) {
  // Creating first and looking only on failure leaves no gap in which another process could make
  // the folder between a check and the creation.
  auto ec = files.make_dir(path, 0700);
  if (!ec) return {};
  if (ec != std::errc::file_exists) return ec;
  // Links are not followed, so a link to a folder counts as not a directory here.
  auto st = files.status(path, false);
  if (!st) return st.error();
  if (!is_plain_dir(st.value())) return std::make_error_code(std::errc::not_a_directory);
  return {};
}

// Every missing folder down to `path`, private.
std::error_code ensure_private_dirs(const fs::path& path, FileSystem& files) {
  // Climbs until a folder exists, then creates on the way back down, parents first. The test that
  // the parent differs from the path ends the climb at the root.
  if (auto st = files.status(path, false); st && is_plain_dir(st.value())) return {};
  if (path.has_parent_path() && path.parent_path() != path) {
    if (auto ec = ensure_private_dirs(path.parent_path(), files)) return ec;
  }
  return ensure_private_dir(path, files);
}

// The device of `path` or of its nearest existing ancestor.
std::optional<dev_t> device_near(fs::path path, FileSystem& files) {
  for (;;) {
    if (auto st = files.status(path, true)) return st->st_dev;
    if (!path.has_parent_path() || path.parent_path() == path) return std::nullopt;
    path = path.parent_path();
  }
}

std::string uid_text() { return std::to_string(::getuid()); }

// `$topdir/.Trash/$uid` when `.Trash` is a sticky folder that is not a link.
std::optional<fs::path> shared_trash_root(const fs::path& topdir, FileSystem& files) {
  auto st = files.status(topdir / ".Trash", false);
  // In a folder open to all, the sticky bit keeps users from removing or renaming each other's
  // entries, so without it the shared trash is passed over.
  if (!st || !is_plain_dir(st.value()) || (st->st_mode & S_ISVTX) == 0) return std::nullopt;
  return topdir / ".Trash" / uid_text();
}

// A trash root must be a folder of ours, not a link, on the item's file system.
bool usable_root(const fs::path& root, dev_t device, FileSystem& files) {
  auto st = files.status(root, false);
  // The device must match because the item is moved in by rename.
  return st && is_plain_dir(st.value()) && st->st_uid == ::getuid() && st->st_dev == device;
}

// The top folder of the volume holding `folder` (links followed) in the seam's mount table;
// kernel pseudo file systems hold no trash, so their mounts are left out.
std::optional<std::string> volume_topdir(const fs::path& folder, FileSystem& files) {
  auto mounts = files.mounts();
  if (!mounts) return std::nullopt;
  std::erase_if(*mounts, [](const MountEntry& mount) { return is_pseudo_file_system(mount.fs_type); });
  return mount_point_in(*mounts, folder.string(), files);
}

error::Result<TrashDir, std::string> volume_trash_for(const fs::path& item_folder, dev_t device, FileSystem& files) {
  const auto mount = volume_topdir(item_folder, files);
  if (!mount) return error::err(std::string("the volume holding it cannot be found"));
  const fs::path topdir(*mount);
  if (auto root = shared_trash_root(topdir, files)) {
    // An empty error code means success, hence the negation. If the shared trash cannot be made or
    // used, the user's own `.Trash-$uid` on the volume is tried, and only a failure there is
    // reported.
    if (!ensure_private_dir(*root, files) && usable_root(*root, device, files)) return TrashDir{*root, topdir};
  }
  const fs::path root = topdir / (".Trash-" + uid_text());
  if (auto ec = ensure_private_dir(root, files)) {
    return error::err(fmt::format("the volume's trash {} cannot be made: {}", root.string(), reason(ec)));
  }
  if (!usable_root(root, device, files)) {
    return error::err(fmt::format("the volume's trash {} is not a private folder on that volume", root.string()));
  }
  return TrashDir{root, topdir};
}

// The trash folder for an item on `device` inside `item_folder`.
error::Result<TrashDir, std::string> trash_for(const fs::path& item_folder, dev_t device, FileSystem& files) {
  const auto home = common::home_folder();
  if (!home) return error::err(std::string("there is no home folder"));
  TrashDir home_dir = home_trash(*home);
  // When no device was found the optional compares unequal, and the volume's trash is tried
  // instead.
  if (device_near(home_dir.root, files) == device) return home_dir;
  return volume_trash_for(item_folder, device, files);
}

// The slash stays as it is, so an encoded path keeps its visible steps. The ranges are spelled out
// because isalnum depends on the locale.
bool unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The value of `key` in the `[Trash Info]` group of an info file's text.
std::optional<std::string_view> info_value(std::string_view text, std::string_view key) {
  bool in_group = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    // The last line may lack a newline; then all that is left is taken, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.starts_with('[')) {
      in_group = line == "[Trash Info]";
      continue;
    }
    // The equals sign must follow the key directly, so `Path` does not match a line such as
    // `PathName=x`.
    if (in_group && line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
      return trim(line.substr(key.size() + 1));
    }
  }
  return std::nullopt;
}

// True when no step of `path` is ".." (the trash format forbids them) and no byte of it is NUL.
bool plain_steps(const fs::path& path) {
  if (path.native().find('\0') != std::string::npos) return false;
  return std::none_of(path.begin(), path.end(), [](const fs::path& step) { return step == ".."; });
}

// `path` without a trailing separator or "." steps.
fs::path without_trailing_separator(const fs::path& path) {
  fs::path out = path.lexically_normal();
  if (!out.has_filename() && out.has_parent_path() && out != out.root_path()) out = out.parent_path();
  return out;
}

// True when the item `path` names lies below `topdir` (not `topdir` itself), step by step.
bool lies_below(const fs::path& path, const fs::path& topdir) {
  // Comparing steps instead of characters matters: below `/mnt/usb`, `/mnt/usb/a` gives `a`, while
  // `/mnt/usb2/a` gives `../usb2/a` and is refused. The folder itself gives ".".
  const fs::path inside = path.lexically_relative(without_trailing_separator(topdir));
  return !inside.empty() && inside != "." && *inside.begin() != "..";
}

// The number of `digits` digits at `at` in `text`, followed by `separator` (none: '\0').
std::optional<int> field(std::string_view text, std::size_t at, std::size_t digits, char separator) {
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  if (separator != '\0' && text[at + digits] != separator) return std::nullopt;
  return value;
}

// The fields of the `DeletionDate=` of an info file's text ("2026-12-16T17:04:05"); nothing
// when it is missing or not such a date.
std::optional<struct tm> deletion_fields(std::string_view text) {
  const auto value = info_value(text, "DeletionDate");
  // The fixed length of 19 makes the positions below valid. The seconds end the text, so they ask
  // for no separator and nothing is read past the end.
  if (!value || value->size() != 19) return std::nullopt;
  const auto year = field(*value, 0, 4, '-');
  const auto month = field(*value, 5, 2, '-');
  const auto day = field(*value, 8, 2, 'T');
  const auto hour = field(*value, 11, 2, ':');
  const auto minute = field(*value, 14, 2, ':');
  const auto second = field(*value, 17, 2, '\0');
  // Second 60 allows for a leap second. Month and day are left to the calendar check below.
  if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  struct tm fields {};
  fields.tm_year = *year - 1900;
  fields.tm_mon = *month - 1;
  fields.tm_mday = *day;
  fields.tm_hour = *hour;
  fields.tm_min = *minute;
  fields.tm_sec = *second;
  // timegm moves a day that does not exist (February 30) into the next month.
  struct tm moved = fields;
  ::timegm(&moved);
  // This also catches months and days out of range: month 13 is stored as 12 and moves to January
  // of the next year, and day 00 moves to the month before. `fields` itself stays as it was read.
  if (moved.tm_year != fields.tm_year || moved.tm_mon != fields.tm_mon || moved.tm_mday != fields.tm_mday) {
    return std::nullopt;
  }
  return fields;
}

}  // namespace

// Links are not resolved, so the path of a link names the link and not its target. If no absolute
// path can be formed, the given one is used.
fs::path origin_path(const fs::path& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) abs = path;
  return without_trailing_separator(abs);
}

fs::path TrashDir::info_file(std::string_view name) const { return info() / (std::string(name) + ".trashinfo"); }

TrashDir home_trash(const fs::path& home) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored. The empty `topdir` marks a home trash, whose info files
  // hold absolute paths.
  if (data_home != nullptr && data_home[0] == '/') return TrashDir{fs::path(data_home) / "Trash", {}};
  return TrashDir{home / ".local" / "share" / "Trash", {}};
}

// Only looks and creates nothing: a root is listed if it already has a `files` folder. Without a
// mount table the list is empty.
std::vector<TrashDir> volume_trashes(FileSystem& files) {
  const auto mounts = files.mounts();
  if (!mounts) return {};
  std::vector<TrashDir> found;
  std::set<fs::path> seen;
  const auto home = common::home_folder();
  const auto home_root = home ? std::optional<fs::path>(home_trash(*home).root) : std::nullopt;
  for (const auto& mount : *mounts) {
    if (is_pseudo_file_system(mount.fs_type)) continue;  // kernel file systems hold no trash
    const fs::path topdir(mount.mount_point);
    // Several mounts may share one mount point; it is searched once.
    if (!seen.insert(topdir).second) continue;
    std::vector<fs::path> roots;
    if (auto shared = shared_trash_root(topdir, files)) roots.push_back(*shared);
    roots.push_back(topdir / (".Trash-" + uid_text()));
    for (const auto& root : roots) {
      if (home_root && root == *home_root) continue;
      auto st = files.status(root / "files", false);
      // Passing the device of `files` requires the root and its `files` folder to be on the same
      // file system.
      if (st && is_plain_dir(st.value()) && usable_root(root, st->st_dev, files)) found.push_back({root, topdir});
    }
  }
  return found;
}

// Matches only items lying directly in a trash's `files` folder, not those deeper inside a trashed
// folder. The comparison is textual, so both sides are normalised.
std::optional<TrashDir> trash_dir_holding(const std::vector<TrashDir>& dirs, const fs::path& item) {
  const fs::path folder = origin_path(item).parent_path();
  for (const auto& dir : dirs) {
    if (dir.files().lexically_normal() == folder) return dir;
  }
  return std::nullopt;
}

std::string encode_trash_path(std::string_view raw) {
  std::string out;
  for (const char ch : raw) {
    // char may be signed; without the cast the bytes of UTF-8 text could be negative and would not
    // format as two hex digits. A space becomes %20, and a percent sign %25.
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out.push_back(ch);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

std::optional<std::string> decode_trash_path(std::string_view encoded) {
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      out.push_back(encoded[i]);
      continue;
    }
    // Both digits must be present: in `a%20b` the sign is at 1 and 1 + 2 = 3 is below 5, while
    // `a%2` is refused. The value is 2 * 16 + 0 = 32, a space.
    if (i + 2 >= encoded.size()) return std::nullopt;
    const int hi = hex_value(encoded[i + 1]);
    const int lo = hex_value(encoded[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

std::string trash_info_text(std::string_view original, std::time_t when) {
  // The date is written in local time without a zone, in the 19-character form `deletion_fields`
  // expects.
  struct tm local {};
  ::localtime_r(&when, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return fmt::format("[Trash Info]\nPath={}\nDeletionDate={}\n", encode_trash_path(original), date);
}

std::optional<fs::path> trash_info_original(std::string_view text, const TrashDir& dir) {
  const auto value = info_value(text, "Path");
  if (!value) return std::nullopt;
  auto decoded = decode_trash_path(*value);
  if (!decoded || decoded->empty()) return std::nullopt;
  fs::path original(*decoded);
  // Checked after decoding, because `%2E%2E` turns into ".." and `%00` into a NUL only then.
  if (!plain_steps(original)) return std::nullopt;
  if (original.is_relative()) {
    // A relative path counts from the top of a volume, so in a home trash it has no meaning.
    if (dir.topdir.empty()) return std::nullopt;
    original = dir.topdir / original;
  }
  original = without_trailing_separator(original);
  // A volume's trash may only send its items back onto that volume.
  if (!dir.topdir.empty() && !lies_below(original, dir.topdir)) return std::nullopt;
  return original;
}

std::optional<std::time_t> trash_info_deletion_date(std::string_view text) {
  auto fields = deletion_fields(text);
  if (!fields) return std::nullopt;
  // Lets mktime find out whether summer time applied on that date, which the text does not say.
  fields->tm_isdst = -1;
  return ::mktime(&*fields);
}

// Reads the written clock fields as if they were UTC, so the result does not depend on the time
// zone: `1970-01-02T00:00:00` gives 86400. Compare it with values of `local_clock`, not with a
// real time_t.
std::optional<std::int64_t> trash_info_local_date(std::string_view text) {
  auto fields = deletion_fields(text);
  if (!fields) return std::nullopt;
  return ::timegm(&*fields);
}

// Puts a real time on the scale of `trash_info_local_date`: where local time is two hours ahead of
// UTC, 0 becomes 7200.
std::int64_t local_clock(std::time_t when) {
  struct tm local {};
  ::localtime_r(&when, &local);
  return ::timegm(&local);
}

std::string numbered_trash_name(std::string_view name, unsigned n) {
  const fs::path path{std::string(name)};
  // The number goes before the last extension: `a.txt` with 2 gives `a 2.txt`, `x.tar.gz` gives
  // `x.tar 2.gz`, and `.profile`, which counts as all stem, gives `.profile 2`.
  return fmt::format("{} {}{}", path.stem().string(), n, path.extension().string());
}

error::Result<fs::path, std::string> trash_item(const fs::path& path, FileSystem& files) {
  // Normalising first gives `/a/dir/` the name `dir`; the root still has none and is refused
  // below.
  const fs::path item = origin_path(path);
  const fs::path name = item.filename();
  if (name.empty() || name == "." || name == "..") return error::err(fmt::format("{} has no name", path.string()));
  // A link is looked at itself, so a dangling one can be trashed too.
  auto st = files.status(item, false);
  if (!st) return error::err(reason(st.error()));

  auto dir = trash_for(item.parent_path(), st->st_dev, files);
  if (!dir) return error::err(std::move(dir).error());
  if (auto ec = ensure_private_dirs(dir->files(), files)) return error::err(reason(ec));
  if (auto ec = ensure_private_dirs(dir->info(), files)) return error::err(reason(ec));

  // Paths in a volume's trash are kept relative to its top folder, so they still hold when the
  // volume is mounted elsewhere.
  const std::string original = dir->topdir.empty() ? item.string() : item.lexically_relative(dir->topdir).string();
  const std::string info_text = trash_info_text(original, std::time(nullptr));
  for (unsigned n = 1; n <= kMaxNames; ++n) {
    const std::string trash_name = n == 1 ? name.string() : numbered_trash_name(name.string(), n);
    const fs::path info = dir->info_file(trash_name);
    // The info file claims the name; an orphan one left by a crash only makes us skip it.
    if (auto ec = files.write_new_file(info, info_text)) {
      if (ec == std::errc::file_exists) continue;
      return error::err(fmt::format("cannot write {}: {}", info.string(), reason(ec)));
    }
    const fs::path target = dir->files() / trash_name;
    const auto ec = files.rename_no_replace(item, target);
    if (!ec) return target;
    // The claim is withdrawn, or the trash would list an item that never arrived. If `files` held
    // that name without an info file, the next number is tried.
    files.remove_tree(info);
    if (ec == std::errc::file_exists) continue;
    return error::err(reason(ec));
  }
  return error::err(fmt::format("every name for {} is taken in the trash", name.string()));
}

}  // namespace platform
