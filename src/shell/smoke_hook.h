// Test hook: with SORVANTA_SMOKE_SCRIPT=path the shell injects that script into the page and
// prints what it posts to the "smoke" message handler on standard output as "smoke: {text}";
// the text "done" ends the event loop, "emit {name}" makes a worker thread emit the event
// {name} through the app handle, and "page-scripts" prints the length of the longest script the
// shell has had WebKit run for the page ("smoke-shell: largest page script {n} bytes"). Unset,
// nothing of this is active.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_ops_fwd.h"

namespace shell {

// The script's text when the variable is set and the file reads through `files`.
std::optional<std::string> smoke_script(platform::FileSystem& files);

struct ShellState;
void install_smoke_hook(WebKitUserContentManager* manager, ShellState& state);

// One "smoke-shell: {text}" line from the shell's side.
void smoke_note(std::string_view text);

}  // namespace shell
