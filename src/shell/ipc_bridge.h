// The IPC bridge: the page posts JSON requests to the "ipc" script message handler; each is
// answered exactly once, in the page's queue of messages, whichever thread produced the answer.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/shell_state.h"

namespace shell {

// Connects and registers the "ipc" handler on `manager`. `state` must outlive it.
void install_ipc_bridge(WebKitUserContentManager* manager, ShellState& state);

// A responder that answers request `id` of the page once; later calls are ignored. `place`:
// where the answer joins the messages queued for the page.
app::Responder page_responder(std::shared_ptr<PageLink> page, common::Json id,
                              shell_core::Place place = shell_core::Place::Ahead);

// Handles one posted message on the main thread: plugin calls are routed and carried out by
// the shell, everything else goes to the invoke handler ("Command {} not found" when unknown).
void handle_ipc_message(ShellState& state, std::string_view text);

}  // namespace shell
