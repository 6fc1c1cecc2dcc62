/*
 * Maps many paths to few cache keys so that they can share one icon. Folder status is tested first
 * and the extension matters only for the rest, so an ordinary folder "photos.app" at size 32 gets
 * "dir@32", not "app.32".
 */
#include "commands/icons/icon_cache_key.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include "common/text.h"
#include "platform/mount_point.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

std::string_view without_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

bool is_folder(const std::string& path, platform::FileSystem& files) {
  // System calls end a path at the first NUL, so the status would describe a shorter, different
  // path.
  if (path.find('\0') != std::string::npos) return false;
  const auto st = files.status(path, true);
  return st && S_ISDIR(st->st_mode);
}

bool is_volume_root(const std::string& path, platform::FileSystem& files) {
  const auto mount_point = platform::mount_point_of(path, files);
  if (!mount_point) return false;
  // Trimming both sides makes "/mnt/usb/" match "/mnt/usb"; "/" becomes empty on both sides and
  // still matches.
  return without_trailing_slashes(path) == without_trailing_slashes(common::lossy_utf8(*mount_point));
}

}  // namespace

std::string lower_extension(const std::string& path) {
  const std::string_view trimmed = without_trailing_slashes(path);
  const std::size_t slash = trimmed.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  if (name == "..") return {};
  const std::size_t dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension: ".bashrc" gives nothing, "a.tar.gz"
  // gives "gz".
  if (dot == std::string_view::npos || dot == 0) return {};
  return common::to_lower(common::lossy_utf8(name.substr(dot + 1)));
}

std::string icon_cache_key(const std::string& path, std::uint32_t size, platform::FileSystem& files) {
  if (is_folder(path, files)) {
    if (is_volume_root(path, files)) return fmt::format("volroot:{}@{}", path, size);
    return fmt::format("dir@{}", size);
  }
  const std::string extension = lower_extension(path);
  if (!extension.empty()) return fmt::format("{}.{}", extension, size);
  return fmt::format("file@{}", size);
}

}  // namespace commands
