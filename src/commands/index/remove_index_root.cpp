#include "commands/index/remove_index_root.h"

#include <algorithm>

namespace commands {

VectorIndexStatus remove_index_root(const VectorIndexState& state, const std::string& root) {
  std::lock_guard lock(state->mutex);
  auto& registry = state->registry;
  registry.remove_root(root);
  registry.loaded.erase(root);  // a running build keeps its own reference
  return compute_registry_status(registry);
}

}  // namespace commands
