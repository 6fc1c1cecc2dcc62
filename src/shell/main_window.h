// Window `main`: a GTK window holding the webview, created hidden from the context.
#pragma once

#include "error/result.h"
#include "shell/shell_state.h"

namespace shell {

// Creates the window and its webview from the context's window `main`, wires the schemes, the
// bridge and the navigation rules, and starts loading the page. The window stays hidden until
// the page asks to show it; closing it ends the event loop.
error::Result<error::Unit, std::string> create_main_window(ShellState& state);

}  // namespace shell
