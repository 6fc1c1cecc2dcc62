/*
 * Answers the status for a root whose database must already be there. The state's mutex is held
 * for the check, let go while open_and_register runs, since that locks it itself, and taken again
 * for the purge and the status.
 */
#include "commands/index/load_existing_index.h"

#include <system_error>

#include "commands/index/register_root.h"
#include "platform/file_ops.h"
#include "services/index_db_path.h"

namespace commands {

error::Result<VectorIndexStatus, std::string> load_existing_index(const VectorIndexState& state,
                                                                  const std::string& root) {
  {
    std::lock_guard lock(state->mutex);
    platform::FileSystem& files = state->registry.files();
    if (!files.status(index_db_path(root, files), true))
      return error::err(std::string("Index database does not exist, please build index first"));
  }
  auto index = open_and_register(state, root, true);
  if (!index) return error::err(std::move(index).error());
  // The purge's result is dropped on purpose, so the status is answered even if it fails.
  std::lock_guard lock(state->mutex);
  (void)index.value()->purge_non_documents();
  return compute_registry_status(state->registry);
}

}  // namespace commands
