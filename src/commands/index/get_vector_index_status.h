// Command `get_vector_index_status` (async, on the blocking pool): the model files and every root's counts.
#pragma once

#include "commands/index/index_registry_ops.h"

namespace commands {

VectorIndexStatus get_vector_index_status(const VectorIndexState& state);

}  // namespace commands
