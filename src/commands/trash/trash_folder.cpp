/*
 * Finds the trash folders and reads what they hold: the folder an item belongs to, the size of a
 * tree, and the origin and deletion time in an info file. Directory reading goes through
 * `for_each_entry`, which passes over single unreadable entries. `read_info` fills in what it can
 * establish, so its callers must test the optional fields.
 */
#include "commands/trash/trash_folder.h"

#include <set>
#include <utility>

#include "services/path_names.h"
#include "common/text.h"
#include "platform/regular_file.h"
#include "platform/file_ops.h"

namespace commands::trash_native {
namespace fs = std::filesystem;

namespace {

// Upper bound for one read of an info file, 65536 bytes, so an oversized file cannot fill memory.
constexpr std::uint64_t kMaxInfoBytes = 64 * 1024;

// True when the folder of `origin` stays below the volume's top once links are followed, so that
// a link on the volume cannot send a restored item elsewhere.
bool folder_stays_on_volume(const fs::path& origin, const fs::path& topdir, platform::FileSystem& files) {
  // Both sides are resolved before comparing: with /mnt/u/link leading to /home/x, the origin
  // /mnt/u/link/f has its folder in /home/x and is refused. A side that cannot be resolved counts
  // as outside.
  const auto top = files.weakly_canonical(topdir);
  const auto folder = files.weakly_canonical(origin.parent_path());
  return top && folder && is_same_or_inside(folder.value(), top.value());
}

}  // namespace

std::vector<platform::TrashDir> trash_dirs(const fs::path& home, platform::FileSystem& files) {
  // The home trash comes first; the stable sort in `list_trash` keeps this order for equal times.
  std::vector<platform::TrashDir> dirs{platform::home_trash(home)};
  for (auto& dir : platform::volume_trashes(files)) dirs.push_back(std::move(dir));
  return dirs;
}

platform::TrashDir trash_dir_of(const fs::path& item, const fs::path& home, platform::FileSystem& files) {
  if (auto dir = platform::trash_dir_holding(trash_dirs(home, files), item)) return *dir;
  // An item that no known trash folder holds is treated as one of the home trash.
  return platform::home_trash(home);
}

std::uint64_t recursive_size(const fs::path& path, platform::FileSystem& files, std::size_t max_entries) {
  std::uint64_t total = 0;
  std::size_t counted = 0;
  std::set<std::pair<dev_t, ino_t>> seen;  // a folder mounted inside itself is entered once
  std::vector<fs::path> pending{path};
  // The walk uses its own stack instead of recursion, so deep trees cannot exhaust the call stack.
  // Once `max_entries` entries are counted it stops, and the total covers only what was seen.
  while (!pending.empty() && counted < max_entries) {
    const fs::path folder = std::move(pending.back());
    pending.pop_back();
    auto st = files.status(folder, false);
    // Links are not followed, and a `path` that is not a folder gives 0.
    if (!st || !S_ISDIR(st->st_mode) || !seen.insert({st->st_dev, st->st_ino}).second) continue;
    const auto visit = [&](const platform::DirEntry& entry) {
      ++counted;
      if (S_ISDIR(entry.status.st_mode)) {
        pending.push_back(folder / entry.name);
      } else {
        total += static_cast<std::uint64_t>(entry.status.st_size);
      }
    };
    for_each_entry(folder, files, visit, [&] { return counted < max_entries; });
  }
  return total;
}

std::uint64_t millis(const struct timespec& time) {
  if (time.tv_sec < 0) return 0;
  // 1 s and 500000000 ns give 1000 + 500 = 1500. The cast comes before the multiplication, which
  // is therefore done in 64 bits.
  return static_cast<std::uint64_t>(time.tv_sec) * 1000 + static_cast<std::uint64_t>(time.tv_nsec) / 1000000;
}

ItemInfo read_info(const platform::TrashDir& dir, const std::string& name, platform::FileSystem& files) {
  ItemInfo info;
  // Set before the early returns, so it holds even when the info file cannot be read.
  info.by_name = dir.topdir.empty();
  auto file = files.open_regular(dir.info_file(name));
  if (!file) return info;
  auto text = file->read_text_at(0, kMaxInfoBytes);
  if (!text) return info;
  info.origin = platform::trash_info_original(text.value(), dir);
  if (info.origin && !dir.topdir.empty() && !folder_stays_on_volume(*info.origin, dir.topdir, files)) {
    // Only the origin is discarded; the deletion date is still read from the same text.
    info.origin.reset();
  }
  if (const auto when = platform::trash_info_deletion_date(text.value())) {
    info.deleted_at = millis(timespec{*when, 0});
  }
  info.local_date = platform::trash_info_local_date(text.value());
  return info;
}

bool same_origin(const std::string& path, const fs::path& origin) {
  // An empty path matches nothing. Both sides are compared in the text form that `list_trash`
  // gives out for an origin.
  return !path.empty() && common::path_text(platform::origin_path(path)) == common::path_text(origin);
}

bool for_each_entry(const fs::path& folder, platform::FileSystem& files,
                    const std::function<void(const platform::DirEntry&)>& visit, const std::function<bool()>& go_on) {
  auto reader = files.read_dir(folder);
  if (!reader) return false;
  // `go_on` is asked before each read, so a caller's limit takes effect between two entries;
  // without one the whole folder is read.
  while (!go_on || go_on()) {
    auto next = reader->next();
    if (!next) {
      // An error tied to one entry skips that entry; any other error ends the reading. The result
      // is false only when the folder could not be opened.
      if (!next.error().entry) return true;
      continue;
    }
    if (!*next) return true;
    visit(**next);
  }
  return true;
}

void drop_info(const platform::TrashDir& dir, const std::string& name, platform::FileSystem& files) {
  // The result is ignored, so an info file that is missing or cannot be removed does not stop the
  // caller.
  files.remove_tree(dir.info_file(name));
}

}  // namespace commands::trash_native
