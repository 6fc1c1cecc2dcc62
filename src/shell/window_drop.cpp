/*
 * Takes file drags from other programs away from WebKit and reports them to the page as "over",
 * "leave" and "drop" events. Each handler starts with the same test, `is_outside_file_drag`, and
 * lets other drags pass on to WebKit. A drop takes two steps: `on_drop` requests the URI list, and
 * `on_data` receives it later, emits the paths and finishes the drag.
 */
#include "shell/window_drop.h"

#include <string_view>

#include "platform/clipboard_formats.h"
#include "shell_core/dropped_files.h"

namespace shell {
namespace {

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

// A drag from another program (no source widget in this one) that offers a URI list.
bool is_outside_file_drag(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  // The list belongs to the drag context and must not be freed here.
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next) {
    // Atoms are interned, so equal names give equal pointers and no string comparison is needed.
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list()) return true;
  }
  return false;
}

void tell_page(ShellState& state, std::string_view phase, int x, int y, const std::vector<std::string>& paths = {}) {
  state.services.app->emit(shell_core::kFileDragEvent, shell_core::file_drag_payload(phase, x, y, paths));
}

// Returning TRUE from the boolean signals keeps WebKit's own handlers out.
gboolean on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  if (!is_outside_file_drag(context)) return FALSE;
  // A handler that returns TRUE must also answer with a status; without it the source is not told
  // that a copy would be accepted.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  tell_page(*static_cast<ShellState*>(data), "over", x, y);
  return TRUE;
}

void on_leave(GtkWidget* view, GdkDragContext* context, guint, gpointer data) {
  if (!is_outside_file_drag(context)) return;
  // This signal has no return value to claim it with, so the emission is stopped by name to keep
  // WebKit's handler from running.
  g_signal_stop_emission_by_name(view, "drag-leave");
  // The signal carries no position, hence 0, 0. GTK also sends it just before a drop, so the page
  // can see "leave" followed by "drop".
  tell_page(*static_cast<ShellState*>(data), "leave", 0, 0);
}

gboolean on_drop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!is_outside_file_drag(context)) return FALSE;
  gtk_drag_get_data(view, context, uri_list(), time);
  return TRUE;
}

void on_data(GtkWidget* view, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
  if (!is_outside_file_drag(context)) return;
  g_signal_stop_emission_by_name(view, "drag-data-received");
  const guchar* bytes = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  // The length is negative when the transfer failed. The page then still gets its "drop", with an
  // empty path list.
  const auto paths = bytes != nullptr && length > 0
                         ? platform::local_paths_of_uri_list(
                               {reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)})
                         : std::vector<std::string>{};
  tell_page(*static_cast<ShellState*>(data), "drop", x, y, paths);
  // Reports failure to the source when no local path was found. The FALSE after it means the
  // source must not delete its data, as this is a copy.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
}

}  // namespace

void install_window_drop(WebKitWebView* view, ShellState& state) {
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), &state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), &state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), &state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), &state);
}

}  // namespace shell
