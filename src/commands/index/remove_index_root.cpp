/*
 * Unregisters a root and answers the status that results; the mutex is taken only after
 * unregister_root, which locks it itself.
 */
#include "commands/index/remove_index_root.h"

#include <mutex>

#include "commands/index/register_root.h"

namespace commands {

error::Result<VectorIndexStatus, std::string> remove_index_root(const VectorIndexState& state,
                                                                const std::string& root) {
  auto removed = unregister_root(state, root);
  if (!removed) return error::err(std::move(removed).error());
  std::lock_guard lock(state->mutex);
  return compute_registry_status(state->registry);
}

}  // namespace commands
