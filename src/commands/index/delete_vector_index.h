// Command `delete_vector_index` (async): removes one file from every registered root's index.
#pragma once

#include <string>

#include "services/index_registry.h"
#include "error/result.h"

namespace commands {

// "Deleted" when at least one index took the removal (a file no index holds counts as
// deleted). Errors: "Vector index not initialized", "Delete failed: {}" (the last failure).
error::Result<std::string, std::string> delete_vector_index(const VectorIndexState& state,
                                                            const std::string& file_path);

}  // namespace commands
