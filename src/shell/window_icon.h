// The application icon that the desktop program carries (a GResource made at build time).
#pragma once

#include <gtk/gtk.h>

namespace shell {

// Sets every compiled-in size of the icon on `window` and as the default of later windows
// (dialogs). A missing resource leaves the window without an icon. Main thread only.
void set_window_icon(GtkWindow* window);

}  // namespace shell
