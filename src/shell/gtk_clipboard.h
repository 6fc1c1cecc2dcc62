// The GTK clipboard behind the platform's clipboard seam, and the request loop that keeps
// GTK serving the clipboard in a host without a window. No GTK types cross this header.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "error/result.h"
#include "platform/clipboard.h"

namespace shell {

// The CLIPBOARD selection's file lists ("x-special/gnome-copied-files", "text/uri-list",
// plain text of the paths). GTK must be initialised; use on the GTK main thread only.
std::shared_ptr<platform::Clipboard> gtk_clipboard();

// Initialises GTK, without GL, on the display of the environment when it is not yet, then
// `gtk_clipboard`; the error says why there is no display. Call on the thread that will run GTK.
error::Result<std::shared_ptr<platform::Clipboard>, std::string> open_gtk_clipboard();

// Runs `work` on the GTK main thread and waits until it has run.
using RunOnMain = std::function<void(const std::function<void()>& work)>;

// Runs the GTK main loop on this thread while `serve` runs on a thread of its own, so the
// clipboard answers other programs while `serve` waits for input. `serve` hands work for the
// main thread to the runner it gets. Returns `serve`'s result once it and the loop have ended.
int serve_beside_gtk_main_loop(const std::function<int(const RunOnMain&)>& serve);

}  // namespace shell
