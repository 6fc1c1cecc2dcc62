// The roots of a scan whose scope may be the whole machine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops_fwd.h"

namespace commands {

// With `scope` exactly "machine": the mount point of every listed volume, in listing order,
// or `root` alone when the listing gives none. Any other scope, or none: `root` alone.
std::vector<std::string> machine_scope_roots(const std::optional<std::string>& scope, const std::string& root,
                                             platform::FileSystem& files);

}  // namespace commands
