// Carries out the page's plugin calls (window, dialog, opener, process, updater, event) once
// `shell_core::route_plugin_call` has accepted them. Main thread only.
#pragma once

#include "app/dispatcher.h"
#include "shell/shell_state.h"
#include "shell_core/plugin_call.h"

namespace shell {

// Answers through `respond` exactly once: at once, or when a dialog, launch or update completes.
// A successful restart never answers (the process is replaced).
void run_plugin_call(ShellState& state, shell_core::PluginCall call, app::Responder respond);

// Opens `uri` with the system's default handler (`platform::open_uri_with_default_application`,
// on the blocking pool); answers null or "Failed to open {}: {}" from there.
void open_with_default_handler(ShellState& state, const std::string& uri, app::Responder respond);

}  // namespace shell
