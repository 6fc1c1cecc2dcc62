/*
 * Removes one file from each loaded index in turn, carrying on after a failure.
 */
#include "commands/index/delete_vector_index.h"

#include <fmt/format.h>

#include "commands/index/index_registry_ops.h"

namespace commands {

error::Result<std::string, std::string> delete_vector_index(const VectorIndexState& state,
                                                            const std::string& file_path) {
  std::vector<SharedIndex> indexes;
  {
    // Held only while the list is taken, so removals do not block the registry.
    std::lock_guard lock(state->mutex);
    indexes = all_loaded(state->registry);
  }
  if (indexes.empty()) return error::err(std::string("Vector index not initialized"));
  std::size_t failures = 0;
  std::string last_error;
  for (const auto& index : indexes) {
    auto removed = index->remove_file(file_path);
    if (!removed) {
      ++failures;
      last_error = removed.error().to_string();
    }
  }
  // Two failures out of three still answer "Deleted". The empty list returned earlier, or 0 == 0
  // would match here.
  if (failures == indexes.size()) return error::err(fmt::format("Delete failed: {}", last_error));
  return std::string("Deleted");
}

}  // namespace commands
