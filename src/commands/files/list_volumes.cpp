/*
 * Reduces each volume that `df_volumes` finds to its `info`, in the same order.
 */
#include "commands/files/list_volumes.h"

namespace commands {

std::vector<VolumeInfo> list_volumes(platform::FileSystem& files) {
  std::vector<VolumeInfo> out;
  for (auto& v : df_volumes(files)) out.push_back(std::move(v.info));
  return out;
}

}  // namespace commands
