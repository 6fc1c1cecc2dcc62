// What the trash commands share about the trash folders: where they are, the sizes of the
// items in them, their info files and times.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dir_reader.h"
#include "platform/file_ops_fwd.h"
#include "platform/system_trash.h"

namespace commands::trash_native {

// The trash folders of `home`: the home trash first, then the volume trashes of other
// mounted file systems.
std::vector<platform::TrashDir> trash_dirs(const std::filesystem::path& home, platform::FileSystem& files);

// The trash folder whose `files/` holds `item`, else the home trash.
platform::TrashDir trash_dir_of(const std::filesystem::path& item, const std::filesystem::path& home,
                                platform::FileSystem& files);

// How many entries a folder's size counts at most, so that no tree holds a trash command for long.
inline constexpr std::size_t kMaxSizedEntries = 200'000;

// The bytes of the files in the tree of the folder `path`, as the listing sees them: links are
// never followed (a link counts its own size, a link to a folder is not entered), so a link to
// "/" or to a network mount costs one entry. Counting stops after `max_entries` entries and
// gives what was counted until then. Never fails: what cannot be read counts 0; `path` that is
// not a folder (or a link) gives 0.
std::uint64_t recursive_size(const std::filesystem::path& path, platform::FileSystem& files,
                             std::size_t max_entries = kMaxSizedEntries);

// Milliseconds since the epoch of a file time; 0 before the epoch.
std::uint64_t millis(const struct timespec& time);

// What the info file of an item in the trash says.
struct ItemInfo {
  std::optional<std::filesystem::path> origin;  // where the item came from
  std::optional<std::uint64_t> deleted_at;      // when it was trashed, in milliseconds since the epoch
  std::optional<std::int64_t> local_date;       // the same as written, `platform::trash_info_local_date`
  // Without an origin, whether the item may take a record by its name alone: only in the home
  // trash (a volume's item takes none that its own info file does not name).
  bool by_name = true;
};

// The info file of the item `name` in `dir`; nothing of what cannot be read. An origin that
// `platform::trash_info_original` refuses is none; so is, for a volume trash, one whose folder
// leads off the volume once links are followed.
ItemInfo read_info(const platform::TrashDir& dir, const std::string& name, platform::FileSystem& files);

// True when the path `path` (as a command received it) names the item that `origin` gives.
bool same_origin(const std::string& path, const std::filesystem::path& origin);

// Calls `visit` with each entry of `folder` that can be read, in the folder's order, while
// `go_on` (when given) answers true before each; false when the folder cannot be read.
bool for_each_entry(const std::filesystem::path& folder, platform::FileSystem& files,
                    const std::function<void(const platform::DirEntry&)>& visit,
                    const std::function<bool()>& go_on = nullptr);

// Removes the info file of the item `name` in `dir`; a missing one is fine.
void drop_info(const platform::TrashDir& dir, const std::string& name, platform::FileSystem& files);

}  // namespace commands::trash_native
