/*
 * Turns a file system's block counts into byte figures, with zeros when the counts cannot be read.
 */
#include "commands/files/disk_info.h"
#include "platform/file_ops.h"

namespace commands {

DiskInfo disk_info_from(const platform::FileSystemCounts& c) {
  DiskInfo d;
  d.total = c.fragment_size * c.blocks;
  d.available = c.fragment_size * c.available_blocks;
  const std::uint64_t free_bytes = c.fragment_size * c.free_blocks;
  // With fragments of 4096 bytes, 100 blocks and 30 free, used is 409600 - 122880 = 286720; the
  // test keeps the unsigned subtraction from wrapping.
  d.used = free_bytes > d.total ? 0 : d.total - free_bytes;
  return d;
}

DiskInfo disk_info(const std::string& path, platform::FileSystem& files) {
  const auto counts = files.space(path);
  return counts ? disk_info_from(*counts) : DiskInfo{};
}

}  // namespace commands
