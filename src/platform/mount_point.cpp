/*
 * Finds the mount that holds a path in three steps. The path's status gives a device number, its
 * canonical form gives the text to compare, and the table's entries for that device are narrowed
 * to the longest ancestor. Each step that fails ends the search with nothing.
 */
#include "platform/mount_point.h"

#include <sys/sysmacros.h>

#include "platform/file_ops.h"

namespace platform {
namespace {

// The character after the ancestor must be a slash: "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab".
bool is_ancestor_or_self(std::string_view ancestor, std::string_view path) {
  if (ancestor == "/") return path.starts_with('/');
  return path.starts_with(ancestor) && (path.size() == ancestor.size() || path[ancestor.size()] == '/');
}

}  // namespace

std::optional<std::string> mount_point_for_device(const std::vector<MountEntry>& mounts, unsigned major, unsigned minor,
                                                  std::string_view canonical_path) {
  const MountEntry* best = nullptr;
  const MountEntry* last = nullptr;
  for (const auto& entry : mounts) {
    if (entry.major != major || entry.minor != minor) continue;
    last = &entry;
    const bool holds = is_ancestor_or_self(entry.mount_point, canonical_path);
    // Two ancestors of equal length are the same mount point; `>=` picks the later entry, as a
    // newer mount covers the older one.
    if (holds && (best == nullptr || entry.mount_point.size() >= best->mount_point.size())) best = &entry;
  }
  if (best == nullptr) best = last;
  if (best == nullptr) return std::nullopt;
  return best->mount_point;
}

std::optional<std::string> mount_point_in(const std::vector<MountEntry>& mounts, const std::string& path,
                                          FileSystem& files) {
  // A system call would stop at the NUL byte and look up a different, shorter path.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  const auto st = files.status(path, true);
  if (!st) return std::nullopt;
  const auto canonical = files.canonical(path);
  if (!canonical) return std::nullopt;
  return mount_point_for_device(mounts, major(st->st_dev), minor(st->st_dev), canonical->string());
}

std::optional<std::string> mount_point_of(const std::string& path, FileSystem& files) {
  const auto mounts = files.mounts();
  if (!mounts) return std::nullopt;
  return mount_point_in(*mounts, path, files);
}

}  // namespace platform
