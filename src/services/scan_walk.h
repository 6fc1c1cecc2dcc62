// The one recursive directory walker of the scans: pre-order, a depth limit, a visitor that
// answers Continue, Skip (do not enter this folder) or Quit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>

namespace commands {

// One walked entry. `type` is the entry's own type (links not followed), except for the root,
// whose link is followed. An error item names a folder that could not be read or a root that
// does not exist; its `type` is `none`.
struct WalkItem {
  std::filesystem::path path;
  std::size_t depth = 0;  // the root is 0, its direct entries 1
  std::filesystem::file_type type = std::filesystem::file_type::none;
  bool error = false;

  bool is_regular() const { return !error && type == std::filesystem::file_type::regular; }
  bool is_dir() const { return !error && type == std::filesystem::file_type::directory; }
};

enum class Visit { Continue, Skip, Quit };

struct WalkSettings {
  std::size_t max_depth = std::numeric_limits<std::size_t>::max();
  // Leave out mount points of kernel pseudo file systems (proc, sysfs, devtmpfs, cgroup, ...),
  // for walks that cover the whole machine.
  bool skip_pseudo_file_systems = false;
};

// Walks `root` and calls `visit` once per entry, folders before their contents, entries of a
// folder in the file system's order. Folders are read whole and closed before their entries
// are visited, so no folder handle stays open across the descent. Symbolic links below the
// root are yielded, never followed. Unreadable folders come as error items and the walk goes
// on. Runs on the caller's thread; `visit` is never called concurrently.
void walk_tree(const std::filesystem::path& root, const WalkSettings& settings,
               const std::function<Visit(const WalkItem&)>& visit);

// True when `path` is the mount point of a kernel pseudo file system in /proc/self/mounts.
bool is_pseudo_mount_point(const std::filesystem::path& path);

}  // namespace commands
