// Command `remove_index_root` (async): forgets a root; its database and log stay on disk.
#pragma once

#include <string>

#include "commands/index/index_registry_ops.h"

namespace commands {

VectorIndexStatus remove_index_root(const VectorIndexState& state, const std::string& root);

}  // namespace commands
