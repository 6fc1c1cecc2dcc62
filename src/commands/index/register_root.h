// Adding a root to the registry and taking one out, both saved to the list of indexed folders.
// The wait for the list's lock across processes happens without the state's lock, so status
// and search requests never queue behind another program that holds the list.
#pragma once

#include <string>

#include "commands/index/index_registry_ops.h"
#include "error/result.h"

namespace commands {

// The root's index, opened (ensure_loaded) and, the first time it opens, registered: the root is
// saved to the list, then kept in memory with its index. Takes the state's lock itself; must
// be called without it. Errors: `ensure_loaded`'s, and `IndexRegistry::save_change`'s ("the list
// of indexed folders is busy; try again later (…)"), in which case nothing is registered.
error::Result<SharedIndex, std::string> open_and_register(const VectorIndexState& state, const std::string& root,
                                                          bool use_int8);

// Takes `root` out of the saved list, then out of memory (its index closes when its last user
// lets go; a running build keeps its own). Without the state's lock; fails as `save_change`,
// the root then still registered in the file and in memory.
error::Result<error::Unit, std::string> unregister_root(const VectorIndexState& state, const std::string& root);

}  // namespace commands
