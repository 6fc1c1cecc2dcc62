// The GTK clipboard behind the platform's clipboard seam, and the request loop that keeps
// GTK serving the clipboard in a host without a window. No GTK types cross this header.
#pragma once

#include <memory>
#include <string>

#include "error/result.h"
#include "platform/clipboard.h"

namespace shell {

// The CLIPBOARD selection's file lists ("x-special/gnome-copied-files", "text/uri-list",
// plain text of the paths). GTK must be initialised; use on the GTK main thread only.
std::shared_ptr<platform::Clipboard> gtk_clipboard();

// Starts GTK, without GL, on the display of the environment (DISPLAY or WAYLAND_DISPLAY is set) on a thread of its own
// that then runs the GTK main loop, so the clipboard answers other programs between calls. The clipboard returned runs
// each call on that thread and may be called from any thread; the error says why there is no display. At most one such
// thread runs; `stop_gtk_clipboard_thread` ends it.
error::Result<std::shared_ptr<platform::Clipboard>, std::string> start_gtk_clipboard_thread();

// Ends the thread `start_gtk_clipboard_thread` started, once its pending calls have run.
void stop_gtk_clipboard_thread();

}  // namespace shell
