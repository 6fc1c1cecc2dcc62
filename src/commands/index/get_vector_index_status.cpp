/*
 * Holds the state's lock during the whole computation, which `compute_registry_status` requires of
 * its caller.
 */
#include "commands/index/get_vector_index_status.h"

namespace commands {

VectorIndexStatus get_vector_index_status(const VectorIndexState& state) {
  std::lock_guard lock(state->mutex);
  return compute_registry_status(state->registry);
}

}  // namespace commands
