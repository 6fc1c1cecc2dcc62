// A small GTK window for the desktop program's drag-and-drop tests, placed at X,Y:
//   dnd_partner source X Y FILE  offers FILE as `text/uri-list` to a drag that starts on it;
//   dnd_partner target X Y OUT   takes any drop and writes the offered targets and the data of
//                                `text/uri-list` and `text/plain` to OUT (whole, by a rename).
// Prints "ready" once shown and "motion" at the first drag over the target, one line each.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The drag handlers of target mode share one instance of this, which main hands them as user data.
// A drop fills it in two steps: on_target_drop records the offered names and asks for data, then
// on_target_received adds each answer. The texts only grow, so one process is meant to serve one
// drop.
struct Target {
  std::string out;
  std::string targets;
  std::string uri_list;
  bool saw_motion = false;
  // Data requests still unanswered; the result is written when this falls back to zero.
  int pending = 0;
};

void say(const char* line) {
  std::printf("%s\n", line);
  // A piped stdout is buffered in blocks, so without the flush a waiting reader would not see the
  // line while gtk_main runs.
  std::fflush(stdout);
}

gboolean on_map(GtkWidget*, GdkEvent*, gpointer) {
  say("ready");
  return FALSE;
}

void on_source_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer file) {
  // The conversion needs an absolute path; a relative one gives null, which leaves the list below
  // empty.
  gchar* uri = g_filename_to_uri(static_cast<const char*>(file), nullptr, nullptr);
  gchar* uris[] = {uri, nullptr};
  gtk_selection_data_set_uris(data, uris);
  g_free(uri);
}

gboolean on_target_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto& target = *static_cast<Target*>(data);
  if (!target.saw_motion) say("motion");
  target.saw_motion = true;
  // The destination is set up without GTK's default behaviour, so this answer is what tells the
  // source that a drop is accepted, as a copy whatever it prefers.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void write_result(const Target& target) {
  const std::string text = "targets " + target.targets + "\n" + target.uri_list;
  const std::string part = target.out + ".part";
  if (g_file_set_contents(part.c_str(), text.c_str(), -1, nullptr)) std::rename(part.c_str(), target.out.c_str());
}

// The drop is finished once: here if nothing was requested, otherwise by the last call of
// on_target_received.
gboolean on_target_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto& target = *static_cast<Target*>(data);
  for (GList* t = gdk_drag_context_list_targets(context); t != nullptr; t = t->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
    target.targets += std::string(name) + " ";
    if (std::string(name) == "text/uri-list" || std::string(name) == "text/plain;charset=utf-8") {
      // Counted before the request is made, so an answer always finds its own request in the
      // count.
      target.pending++;
      gtk_drag_get_data(widget, context, GDK_POINTER_TO_ATOM(t->data), time);
    }
    g_free(name);
  }
  if (target.pending == 0) {
    write_result(target);
    gtk_drag_finish(context, FALSE, FALSE, time);
  }
  return TRUE;
}

void on_target_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
                        gpointer data) {
  auto& target = *static_cast<Target*>(data);
  gchar* type = gdk_atom_name(gtk_selection_data_get_target(selection));
  const guchar* bytes = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  // A failed request arrives without bytes or with a negative length; it still leaves a line with
  // its type, so the reader can tell it was asked for.
  target.uri_list += std::string(type) + " " +
                     (bytes != nullptr && length > 0 ? std::string(reinterpret_cast<const char*>(bytes), length) : "") +
                     "\n";
  g_free(type);
  // With both types offered the count goes 2, 1, 0, and only the second answer writes the file.
  if (--target.pending > 0) return;
  write_result(target);
  gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: dnd_partner source|target X Y FILE|OUT\n");
    return 2;
  }
  const std::string mode = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), ("dnd-" + mode).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 140, 100);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
  // A label has no window of its own to receive button and drag events, so the event box around it
  // takes them.
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  gtk_container_add(GTK_CONTAINER(area), gtk_label_new(mode.c_str()));
  static Target target;
  if (mode == "source") {
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, nullptr, 0, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    gtk_drag_source_add_uri_targets(area);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(on_source_get), argv[4]);
  } else {
    target.out = argv[4];
    gtk_drag_dest_set(area, GtkDestDefaults(0), nullptr, 0, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(area, "drag-motion", G_CALLBACK(on_target_motion), &target);
    g_signal_connect(area, "drag-drop", G_CALLBACK(on_target_drop), &target);
    g_signal_connect(area, "drag-data-received", G_CALLBACK(on_target_received), &target);
  }
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
