// The GTK clipboard as a module of its own, which the headless host opens when a clipboard
// command first runs: a host that never uses the clipboard never loads GTK.
#pragma once

#include <memory>
#include <string>

#include "error/result.h"
#include "platform/clipboard.h"

namespace shell {

// The module's file, in the program's resource folder, and the name of its entry.
inline constexpr const char* kGtkClipboardModuleFile = "libsorvanta-gtk-clipboard.so";
inline constexpr const char* kGtkClipboardModuleEntry = "sorvanta_gtk_clipboard_module";

// What the module offers: `start_gtk_clipboard_thread` and `stop_gtk_clipboard_thread`.
struct GtkClipboardModule {
  error::Result<std::shared_ptr<platform::Clipboard>, std::string> (*start)();
  void (*stop)();
};

}  // namespace shell
