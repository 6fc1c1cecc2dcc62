/*
 * Walks the path from its first component down, creating each folder and accepting those that
 * already exist.
 */
#include "services/make_folders.h"
#include "platform/file_ops.h"

#include <sys/stat.h>

namespace commands {

std::error_code make_folders(const std::filesystem::path& path, platform::FileSystem& files) {
  std::filesystem::path current;
  for (const auto& part : path) {
    current /= part;
    // A trailing slash yields an empty last part, and the root needs no creating.
    if (part.empty() || part == "/") continue;
    const std::error_code ec = files.make_dir(current);
    if (!ec) continue;
    if (ec != std::errc::file_exists) return ec;
    // Follows links, so a link to a folder passes.
    auto st = files.status(current, true);
    if (!st) return st.error();
    if (!S_ISDIR(st.value().st_mode)) return std::make_error_code(std::errc::file_exists);
  }
  return {};
}

}  // namespace commands
