// Command `remove_index_root` (async): forgets a root; its database and log stay on disk.
#pragma once

#include <string>

#include "commands/index/index_registry_ops.h"
#include "error/result.h"

namespace commands {

// Takes `root` out of the saved list and out of memory (`unregister_root`), then answers the
// status. The wait for the list's lock happens without the state's lock. Errors: "the list of
// indexed folders is busy; try again later (…)" while another program keeps the list's lock,
// or the store's other texts; the root then stays registered, in the file and in memory.
error::Result<VectorIndexStatus, std::string> remove_index_root(const VectorIndexState& state, const std::string& root);

}  // namespace commands
