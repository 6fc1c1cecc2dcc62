#include "services/index_db_path.h"
#include "platform/file_ops.h"

namespace commands {

std::filesystem::path index_db_path(const std::filesystem::path& root, platform::FileSystem& fs) {
  const auto current = root / kIndexDbName;
  const auto legacy = root / kLegacyIndexDbName;
  if (fs.status(current, true) || !fs.status(legacy, true)) return current;
  if (fs.rename_no_replace(legacy, current)) return current;
  // The log goes with its database; a log left under the old name would be lost to it.
  for (const char* suffix : {"-wal", "-shm"}) {
    auto from = legacy;
    from += suffix;
    auto to = current;
    to += suffix;
    if (fs.status(from, false)) (void)fs.rename_no_replace(from, to);
  }
  return current;
}

}  // namespace commands
