#include "platform/disk_space.h"

#include <sys/statvfs.h>

namespace platform {

std::optional<FileSystemCounts> file_system_counts(const std::string& path) {
  // A path with a NUL byte would be cut short by the C call: it names nothing.
  const std::string c_path = path.find('\0') == std::string::npos ? path : std::string();
  struct statvfs st {};
  if (::statvfs(c_path.c_str(), &st) != 0) return std::nullopt;
  return FileSystemCounts{st.f_frsize, st.f_blocks, st.f_bfree, st.f_bavail};
}

}  // namespace platform
