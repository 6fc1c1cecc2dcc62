/*
 * Finds the program through the /proc/self/exe link and from its folder picks the resource folder:
 * the installed one when it exists, else the program's own.
 */
#include "platform/executable.h"

#include <system_error>

namespace platform {

std::optional<std::filesystem::path> executable_path() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe;
}

std::optional<std::filesystem::path> executable_dir() {
  const auto exe = executable_path();
  if (!exe || !exe->has_parent_path()) return std::nullopt;
  return exe->parent_path();
}

std::filesystem::path resource_dir_for(const std::filesystem::path& exe_dir) {
  const auto installed = exe_dir.parent_path() / kInstalledResourceDir;
  std::error_code ec;
  // For /usr/bin the folder tested lies below /usr/lib. A check that fails counts as no install.
  return std::filesystem::is_directory(installed, ec) ? installed : exe_dir;
}

std::optional<std::filesystem::path> resource_dir() {
  const auto dir = executable_dir();
  if (!dir) return std::nullopt;
  return resource_dir_for(*dir);
}

}  // namespace platform
