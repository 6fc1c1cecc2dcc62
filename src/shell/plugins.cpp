/*
 * Carries out plugin calls that have already been routed, one branch for each kind of call.
 * Window, title and event calls are answered on the spot, and a file dialog answers from its
 * response signal. Opening, checking for updates and installing run on the runtime's blocking pool
 * and answer from there, so the main loop keeps going. Work that outlives the call carries its own
 * copies or shared pointers in place of a reference to the ShellState.
 */
#include "shell/plugins.h"

#include <gtk/gtk.h>

#include <fmt/format.h>

#include "platform/file_ops.h"
#include "platform/opener.h"
#include "platform/reexec.h"

namespace shell {
namespace {

using common::Json;
using namespace shell_core;

// Stands for success without a value; the text is JSON, so the page receives null.
app::Answer null_answer() { return common::JsonText{"null"}; }

// What a dialog needs when it closes. `open_dialog` allocates it, and the response callback takes
// ownership and frees it.
struct DialogWait {
  app::Responder respond;
  bool multiple = false;
};

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<DialogWait> wait(static_cast<DialogWait*>(data));
  // Remains null when the user cancels, so cancelling is a successful answer and not an error.
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    Json paths = Json::array();
    for (GSList* it = files; it != nullptr; it = it->next) paths.push_back(static_cast<const char*>(it->data));
    // The JSON array holds copies of the names, so both the list and its strings can go.
    g_slist_free_full(files, g_free);
    // The shape follows the request, not the number of files: one file gives ["/a"] when several
    // were allowed, and "/a" otherwise.
    if (wait->multiple) {
      answer = paths;
    } else if (!paths.empty()) {
      answer = paths.front();
    }
  }
  wait->respond(common::to_json_text(answer));
  // Drops the reference that gtk_file_chooser_native_new returned; the dialog has no other owner
  // in this code.
  g_object_unref(dialog);
}

void open_dialog(ShellState& state, const DialogOpen& call, app::Responder respond) {
  const auto action = call.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string title = call.title.value_or(call.directory ? "Select Folder" : "Open File");
  // The two null labels select GTK's default button texts. The main window as parent is what the
  // modal setting applies to.
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), state.window, action, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), call.multiple);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* wait = new DialogWait{std::move(respond), call.multiple};
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), wait);
  // Returns immediately; the answer comes later, when the main loop delivers the response signal.
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Update work talks to the network: it runs on the blocking pool and answers from there.
void check_for_update(ShellState& state, app::Responder respond) {
  // The service is captured as a shared_ptr, so the task does not depend on `state` while it runs.
  state.services.runtime->spawn_blocking([updates = state.updater, respond = std::move(respond)] {
    auto offer = updates->check();
    if (!offer) return respond(error::err(std::move(offer).error()));
    respond(common::to_json_text(offer.value()));
  });
}

void install_update(ShellState& state, const UpdaterDownloadAndInstall& call, app::Responder respond) {
  state.services.runtime->spawn_blocking(
      [updates = state.updater, app = state.services.app, call, respond = std::move(respond)] {
        // Progress goes to the page as events under the name the page chose in `call.event`, sent
        // from the pool thread. The request's own answer follows when the installation returns.
        auto done = updates->download_and_install(call.rid, [&](const Json& e) { app->emit(call.event, e); });
        if (!done) return respond(error::err(std::move(done).error()));
        respond(null_answer());
      });
}

// The desktop's opener may wait on the session bus: it runs on the blocking pool, which answers
// null or "Failed to open {}: {}" with `what`.
void answer_open(ShellState& state, std::string what, std::function<std::optional<std::string>()> open,
                 app::Responder respond) {
  state.services.runtime->spawn_blocking(
      [what = std::move(what), open = std::move(open), respond = std::move(respond)] {
        // `open` returns a text on failure and nothing on success, so a value here means the
        // launch failed.
        if (auto failure = open()) return respond(error::err(fmt::format("Failed to open {}: {}", what, *failure)));
        respond(null_answer());
      });
}

}  // namespace

void open_with_default_handler(ShellState& state, const std::string& uri, app::Responder respond) {
  // `uri` is used twice, as the name in the error text and, copied into the closure, as the
  // address to open.
  answer_open(
      state, uri, [uri] { return platform::open_uri_with_default_application(uri); }, std::move(respond));
}

void run_plugin_call(ShellState& state, PluginCall call, app::Responder respond) {
  // The branch is picked by type at compile time. An alternative without a branch would still
  // compile and leave its request unanswered, so a new kind of call needs one here.
  std::visit(
      [&](auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, WindowShow>) {
          gtk_widget_show(GTK_WIDGET(state.window));
          // Showing alone does not bring an already visible window forward; presenting also raises
          // it and asks for the focus.
          gtk_window_present(state.window);
          respond(null_answer());
        } else if constexpr (std::is_same_v<T, WindowSetTitle>) {
          gtk_window_set_title(state.window, c.title.c_str());
          respond(null_answer());
        } else if constexpr (std::is_same_v<T, WindowIsVisible>) {
          respond(common::to_json_text(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(state.window)))));
        } else if constexpr (std::is_same_v<T, WindowTitle>) {
          const char* title = gtk_window_get_title(state.window);
          // GTK returns null for a window without a title, and a std::string must not be built
          // from null.
          respond(common::to_json_text(std::string(title ? title : "")));
        } else if constexpr (std::is_same_v<T, DialogOpen>) {
          open_dialog(state, c, std::move(respond));
        } else if constexpr (std::is_same_v<T, OpenUrl>) {
          open_with_default_handler(state, c.url, std::move(respond));
        } else if constexpr (std::is_same_v<T, OpenPath>) {
          // The path is copied and the file system shared, because the closure runs after `call`
          // is gone.
          answer_open(
              state, c.path, [files = state.services.files, path = c.path] { return files->open_with_desktop(path); },
              std::move(respond));
        } else if constexpr (std::is_same_v<T, Relaunch>) {
          // An empty `program` means that the path was not known at start, so the process restarts
          // itself by other means. The answer below is reached just when the restart fails.
          auto failed = state.program.empty() ? platform::reexec_self(state.argv)
                                              : platform::reexec_program(state.program, state.argv);
          respond(error::err(fmt::format("Failed to restart: {}", failed.error())));
        } else if constexpr (std::is_same_v<T, UpdaterCheck>) {
          check_for_update(state, std::move(respond));
        } else if constexpr (std::is_same_v<T, UpdaterDownloadAndInstall>) {
          install_update(state, c, std::move(respond));
        } else if constexpr (std::is_same_v<T, EventListen>) {
          // Nothing is sent for this but the null answer; the entry lasts until it is unlistened
          // or a new document is committed.
          state.subscriptions->listen(c.event);
          respond(null_answer());
        } else if constexpr (std::is_same_v<T, EventUnlisten>) {
          state.subscriptions->unlisten(c.event);
          respond(null_answer());
        }
      },
      call);
}

}  // namespace shell
