/*
 * Trashes the paths one by one; a success raises the count, a failure keeps the path but not its
 * error.
 */
#include "commands/trash/move_to_trash_batch.h"

#include "commands/trash/move_to_trash.h"

namespace commands {

TrashBatchResult move_to_trash_batch(const std::vector<std::string>& paths, platform::FileSystem& files) {
  TrashBatchResult result;
  for (const auto& path : paths) {
    if (move_to_trash(path, files)) {
      ++result.moved;
    } else {
      result.failed.push_back(path);
    }
  }
  return result;
}

}  // namespace commands
