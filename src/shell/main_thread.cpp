/*
 * Moves a piece of work to the heap and gives it to GLib's default main context, at once, when
 * idle or after a delay.
 */
#include "shell/main_thread.h"

#include <glib.h>

namespace shell {
namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  // Removing the source makes the work run a single time.
  return G_SOURCE_REMOVE;
}

// GLib calls this when the source goes away, so the work is freed even if it never ran.
void drop(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void on_main_thread(std::function<void()> work) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(work)), drop);
}

void on_main_thread_when_idle(std::function<void()> work) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_once, new std::function<void()>(std::move(work)), drop);
}

void on_main_thread_when_idle_after(std::chrono::milliseconds delay, std::function<void()> work) {
  g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, static_cast<guint>(delay.count()), run_once,
                     new std::function<void()>(std::move(work)), drop);
}

}  // namespace shell
