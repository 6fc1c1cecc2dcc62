/*
 * Exports one constant table through which a host that loads this library by name starts and stops
 * the clipboard thread.
 */
#include "shell/gtk_clipboard_module.h"

#include "shell/gtk_clipboard.h"

extern "C" __attribute__((visibility("default"))) const shell::GtkClipboardModule sorvanta_gtk_clipboard_module = {
    &shell::start_gtk_clipboard_thread, &shell::stop_gtk_clipboard_thread};
