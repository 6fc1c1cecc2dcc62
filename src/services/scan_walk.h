// The one recursive directory walker of the scans: pre-order, a depth limit, a visitor that
// answers Continue, Skip (do not enter this folder) or Quit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>

#include "platform/dir_reader.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// One walked entry. `type` is the entry's own type (links not followed) as the folder read
// gives it, except for the root, whose link is followed. An error item names a folder that
// could not be read or a root that does not exist; its `type` is `none`.
struct WalkItem {
  std::filesystem::path path;
  std::size_t depth = 0;  // the root is 0, its direct entries 1
  std::filesystem::file_type type = std::filesystem::file_type::none;
  bool error = false;
  // Where the entry was read, for `walk_status`: its folder (none for the root), open while the
  // entry is visited, and its index there. Holding the folder keeps its handle open; the walk
  // waits for held handles before it opens more than `kMaxOpenFolders`, so hold it only for
  // work that ends on its own.
  std::shared_ptr<const platform::OpenFolder> folder;
  std::size_t index = 0;
  platform::FileSystem* files = nullptr;  // the walk's seam (borrowed); none on error items

  bool is_regular() const { return !error && type == std::filesystem::file_type::regular; }
  bool is_dir() const { return !error && type == std::filesystem::file_type::directory; }
};

// The metadata of a walked entry, following a final link when `follow_links`: relative to the
// folder it was read from (the root by its path), through the walk's seam; EBADF for an item
// that names none.
error::Result<struct stat, std::error_code> walk_status(const WalkItem& item, bool follow_links);

enum class Visit { Continue, Skip, Quit };

struct WalkSettings {
  std::size_t max_depth = std::numeric_limits<std::size_t>::max();
  // Leave out mount points of kernel pseudo file systems (proc, sysfs, devtmpfs, cgroup, ...) in
  // the seam's mount table, for walks that cover the whole machine.
  bool skip_pseudo_file_systems = false;
  // Set: entries other than folders whose name (raw bytes) it rejects are passed over without
  // being visited, before their path is built. Folders and the root are always visited.
  std::function<bool(std::string_view name)> wants_name;
  // False: entries other than folders are visited with an empty path, for visitors that take
  // them by `folder` and `index` alone (building every path costs a walk of many files dearly).
  bool file_paths = true;
  // Called when the walk needs back folders that others hold (see WalkItem::folder); returns
  // once they may have let go. Unset: the walk polls.
  std::function<void()> await_holders;
  // Set, and where the seam allows it (`reads_in_parallel`): the folders the walk will enter
  // next are read ahead on the data-parallel pool while the visits stay on the caller's thread
  // and in the same order, as long as the folders read lately hold `read_ahead_entries` entries
  // on average (handing a small folder to another thread costs about as much as reading it) and
  // the readers have kept ahead of the walk (on a busy machine they only take its time). A
  // folder read ahead is taken only when its read has ended and the walk, reaching it, opens
  // the same folder (device and inode) by its name in its parent; else the walk reads it
  // itself. A folder may then be read although the visitor skips it.
  bool read_ahead = false;
  double read_ahead_entries = 128;
  // Called on the reader's thread with a folder's path once its read ahead has ended, before
  // the reader goes on: where a test holds the walk until a folder is read ahead.
  std::function<void(const std::filesystem::path&)> read_ahead_ready;
};

// The most folder handles a walk holds open at once.
inline constexpr std::size_t kMaxOpenFolders = 10;

// Walks `root` and calls `visit` once per entry, folders before their contents, entries of a
// folder in the file system's order. Folders are read through `files` whole, with each entry's
// type from the read; nothing else is stat'ed except entries whose type the read does not give.
// The root is opened by its path (a final link followed); every folder below it relative to
// its parent's handle without following a link (`read_folder_in`), so a folder swapped for a
// link after its parent was read is not entered (an error item) and no path grows too long to
// open. Symbolic links below the root are yielded, never followed. Unreadable folders come as
// error items and the walk goes on. Runs on the caller's thread; `visit` is never called
// concurrently.
//
// Handles held: the root's for the whole walk, the folder whose entries are being visited,
// its ancestors as long as there is room and folders held through `WalkItem::folder`; never
// more than `kMaxOpenFolders` at once. At that count the outermost ancestors that nobody else
// holds are closed (else the walk waits for a holder). A closed folder is opened again when
// the walk comes back to it, by ".." from the folder just left, or else by names down from
// the nearest open ancestor; either must reach the same device and inode, or the folder comes
// as an error item and the rest of its entries are not visited. Folders read ahead count too:
// each is open only while it is read, and only while two handles stay free for the walk.
// Nothing read ahead outlives the call.
void walk_tree(const std::filesystem::path& root, const WalkSettings& settings,
               const std::function<Visit(const WalkItem&)>& visit, platform::FileSystem& files);

// True when `path` is the mount point of a kernel pseudo file system in the mount table of `files`.
bool is_pseudo_mount_point(const std::filesystem::path& path, platform::FileSystem& files);

}  // namespace commands
