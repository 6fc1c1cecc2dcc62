// Command `disk_info` (async; runs on the blocking pool, since `statvfs` may wait on the disk):
// capacity of the file system that holds a path.
#pragma once

#include <cstdint>
#include <string>

#include "common/json_record.h"
#include "platform/disk_space.h"
#include "platform/file_ops_fwd.h"

namespace commands {

struct DiskInfo {
  std::uint64_t total = 0;
  std::uint64_t used = 0;
  std::uint64_t available = 0;

  bool operator==(const DiskInfo&) const = default;
};

// total = frsize × blocks, available = frsize × bavail, used = total − frsize × bfree (0 when
// that would be negative), in wrapping unsigned 64-bit arithmetic. Pure.
DiskInfo disk_info_from(const platform::FileSystemCounts& counts);

// Body of `disk_info`: never fails; a path that cannot be queried gives all zeros.
// Runs on the calling thread.
DiskInfo disk_info(const std::string& path, platform::FileSystem& files);

}  // namespace commands

template <>
struct common::JsonRecord<commands::DiskInfo> {
  using R = commands::DiskInfo;
  static constexpr std::string_view name = "struct DiskInfo";
  static constexpr auto fields = std::tuple{required("total", &R::total), required("used", &R::used),
                                            required("available", &R::available)};
};
