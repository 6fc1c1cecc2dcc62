// Command `load_existing_index` (async, on the blocking pool): opens a root that already has a database.
#pragma once

#include <string>

#include "commands/index/index_registry_ops.h"

namespace commands {

// Registers the root the first time it opens (`open_and_register`: the wait for the list of
// indexed folders happens without the state's lock), purges what is not a document, answers the
// status. Errors: "Index database does not exist, please build index first" and the open's
// errors, "the list of indexed folders is busy; try again later (…)" among them.
error::Result<VectorIndexStatus, std::string> load_existing_index(const VectorIndexState& state,
                                                                  const std::string& root);

}  // namespace commands
