// The two URL schemes: the app-content scheme serving the embedded front end with the security
// policy, and the read-only local-file protocol.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/shell_state.h"

namespace shell {

// Registers both schemes on `context` and marks them secure and CORS-enabled. `state` must
// outlive the web context.
void register_schemes(WebKitWebContext* context, ShellState& state);

}  // namespace shell
