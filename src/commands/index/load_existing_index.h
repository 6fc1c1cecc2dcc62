// Command `load_existing_index` (async, on the blocking pool): opens a root that already has a database.
#pragma once

#include <string>

#include "commands/index/index_registry_ops.h"

namespace commands {

// Errors: "Index database does not exist, please build index first" and the open's errors.
error::Result<VectorIndexStatus, std::string> load_existing_index(const VectorIndexState& state,
                                                                  const std::string& root);

}  // namespace commands
