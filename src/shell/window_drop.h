// Files dragged onto the window from another program. WebKit gives the page no file paths
// for them, so the shell takes such drags from the web view and tells the page
// (`shell_core::kFileDragEvent`); drags that start in the page stay WebKit's.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/shell_state.h"

namespace shell {

// Connects the drag handlers to `view`. `state` is borrowed: it must outlive the view. Main thread only.
void install_window_drop(WebKitWebView* view, ShellState& state);

}  // namespace shell
