/*
 * Offers file lists on the GTK clipboard and reads them from it. `GtkFileClipboard` does the work
 * and belongs on the thread that runs the GTK main loop; `OnGtkThread` wraps it for other threads,
 * posting each call to that loop and waiting for the result. `start_gtk_clipboard_thread` sets up
 * such a loop and `stop_gtk_clipboard_thread` ends it. A written list lives in a heap `FileOffer`
 * held by GTK, from which `provide` answers each paste until `forget` frees it.
 */
#include "shell/gtk_clipboard.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "platform/clipboard_formats.h"

namespace shell {
namespace {

constexpr const char* kGnomeCopiedFiles = "x-special/gnome-copied-files";
constexpr const char* kUriList = "text/uri-list";

// GTK hands the number in the target table back to `provide`, which picks the form by it.
enum TargetInfo : guint { kGnomeInfo, kUriListInfo, kTextInfo };

// What we offer after a write, kept until another owner takes the clipboard.
struct FileOffer {
  std::vector<std::string> uris;
  // One path per line, without a newline at the end: "/a" and "/b" give "/a\n/b".
  std::string paths_text;
};

// Called by GTK when a program asks for the contents, so each form is made only on demand.
void provide(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  const auto& offer = *static_cast<const FileOffer*>(data);
  const auto put = [selection](const std::string& bytes) {
    // 8 is the number of bits in a unit: plain bytes.
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
  };
  switch (info) {
    case kGnomeInfo: put(platform::gnome_copied_files_text(offer.uris)); break;
    case kUriListInfo: put(platform::uri_list_text(offer.uris)); break;
    default:
      // Converts the text to whichever of the text targets was asked for.
      gtk_selection_data_set_text(selection, offer.paths_text.c_str(), static_cast<gint>(offer.paths_text.size()));
  }
}

void forget(GtkClipboard*, gpointer data) { delete static_cast<FileOffer*>(data); }

bool offers(GdkAtom* targets, gint count, const char* name) {
  // Equal names give the same atom, so comparing atoms is enough. The string is not copied and
  // must be static.
  const GdkAtom wanted = gdk_atom_intern_static_string(name);
  for (gint i = 0; i < count; ++i) {
    if (targets[i] == wanted) return true;
  }
  return false;
}

// The bytes the clipboard's owner gives for `target`; nothing when it gives none.
std::optional<std::string> contents_of(GtkClipboard* clipboard, const char* target) {
  // Runs the main loop while it waits, so other events and posted work may be handled before it
  // returns.
  GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string(target));
  if (data == nullptr) return std::nullopt;
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
  std::optional<std::string> out;
  if (bytes != nullptr && length >= 0)
    out.emplace(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  gtk_selection_data_free(data);
  return out;
}

class GtkFileClipboard final : public platform::Clipboard {
 public:
  error::Result<platform::ClipboardFiles, std::string> read_files() override {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GdkAtom* targets = nullptr;
    gint count = 0;
    // No answer about targets counts as a clipboard without files, not as an error.
    if (!gtk_clipboard_wait_for_targets(clipboard, &targets, &count)) return platform::ClipboardFiles{};
    const bool gnome = offers(targets, count, kGnomeCopiedFiles);
    const bool uri_list = offers(targets, count, kUriList);
    g_free(targets);
    if (!gnome && !uri_list) return platform::ClipboardFiles{};
    // The GNOME form is preferred when both are offered. An owner that announced a list and then
    // gives nothing is an error, unlike a clipboard without one.
    const auto text = contents_of(clipboard, gnome ? kGnomeCopiedFiles : kUriList);
    if (!text) return error::err(std::string("The clipboard's owner did not hand over its file list"));
    const auto uris = gnome ? platform::uris_from_gnome_copied_files(*text) : platform::uris_from_uri_list(*text);
    std::vector<std::string> paths;
    for (const auto& uri : uris) {
      // URIs that give no local path are skipped; the others still count.
      if (auto path = platform::path_from_file_uri(uri)) paths.push_back(std::move(*path));
    }
    if (paths.empty()) return platform::ClipboardFiles{};
    return platform::ClipboardFiles{std::move(paths)};
  }

  error::Result<error::Unit, std::string> write_files(const std::vector<std::string>& paths) override {
    auto offer = std::make_unique<FileOffer>();
    for (const auto& path : paths) {
      auto uri = platform::file_uri_from_path(path);
      // One bad path fails the whole call before the clipboard is touched, so its former contents
      // stay.
      if (!uri) return error::err(fmt::format("Not an absolute path: {}", path));
      offer->uris.push_back(std::move(*uri));
      if (!offer->paths_text.empty()) offer->paths_text += '\n';
      offer->paths_text += path;
    }
    static const GtkTargetEntry kTargets[] = {
        {const_cast<gchar*>(kGnomeCopiedFiles), 0, kGnomeInfo},
        {const_cast<gchar*>(kUriList), 0, kUriListInfo},
        {const_cast<gchar*>("UTF8_STRING"), 0, kTextInfo},
        {const_cast<gchar*>("text/plain;charset=utf-8"), 0, kTextInfo},
        {const_cast<gchar*>("text/plain"), 0, kTextInfo},
    };
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    FileOffer* raw = offer.get();
    if (!gtk_clipboard_set_with_data(clipboard, kTargets, G_N_ELEMENTS(kTargets), provide, forget, raw)) {
      return error::err(std::string("The clipboard refused the file list"));
    }
    // Only after success: when GTK refuses the data it ignores the callbacks, and `offer` still
    // frees it.
    offer.release();  // the clipboard frees it through `forget`
    // Null with 0 means that a clipboard manager may store every offered form.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return error::Unit{};
  }
};

// Queued on the default main context even when no loop runs it yet.
void post_to_main(std::function<void()> work) {
  // On the heap because the work outlives this call. The source's destroy function frees it, after
  // the run or when the source is dropped without one.
  auto* heap = new std::function<void()>(std::move(work));
  GSource* source = g_idle_source_new();
  // Idle sources normally rank lower; the default priority keeps a waiting caller from being held
  // up behind redraws.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  // The context holds its own reference from here on.
  g_source_unref(source);
}

}  // namespace

std::shared_ptr<platform::Clipboard> gtk_clipboard() { return std::make_shared<GtkFileClipboard>(); }

namespace {

// Runs `work` on the GTK main thread and waits until it has run.
void run_on_main(const std::function<void()>& work) {
  // The references captured below stay valid because this call does not return before the work is
  // done. It must not be called on the main thread itself, which would then wait for its own loop.
  std::promise<void> done;
  post_to_main([&] {
    work();
    done.set_value();
  });
  done.get_future().wait();
}

// The GTK clipboard reached from other threads.
class OnGtkThread final : public platform::Clipboard {
 public:
  error::Result<platform::ClipboardFiles, std::string> read_files() override {
    // Empty until the main thread has stored the result, which has happened once `run_on_main`
    // returns.
    std::optional<error::Result<platform::ClipboardFiles, std::string>> out;
    run_on_main([&] { out.emplace(inner_.read_files()); });
    return std::move(*out);
  }

  error::Result<error::Unit, std::string> write_files(const std::vector<std::string>& paths) override {
    std::optional<error::Result<error::Unit, std::string>> out;
    run_on_main([&] { out.emplace(inner_.write_files(paths)); });
    return std::move(*out);
  }

 private:
  GtkFileClipboard inner_;
};

// Never destroyed: a process that ends without `stop_gtk_clipboard_thread` must not abort.
std::thread& gtk_thread() {
  static auto* thread = new std::thread;
  return *thread;
}

}  // namespace

error::Result<std::shared_ptr<platform::Clipboard>, std::string> start_gtk_clipboard_thread() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Only the clipboard is used: no GL driver is loaded (a sanitized build hangs in one). The
  // process's locale is left alone: other threads run, and the clipboard's texts are UTF-8.
  g_setenv("GDK_GL", "disable", FALSE);
  gtk_disable_setlocale();
  // Shared with the thread, which may still be inside `set_value` when this function has already
  // returned.
  auto opened = std::make_shared<std::promise<bool>>();
  auto ready = opened->get_future();
  // GTK is initialised on the same thread that then runs its loop, as it must be used from one
  // thread.
  std::thread thread([opened] {
    if (!gtk_init_check(nullptr, nullptr)) {
      opened->set_value(false);
      return;
    }
    opened->set_value(true);
    gtk_main();
  });
  if (!ready.get()) {
    // The thread is ending by itself; destroying it without a join would terminate the process.
    thread.join();
    return error::err(fmt::format("The clipboard needs a display: cannot open display {}",
                                  display != nullptr && *display != '\0' ? display : wayland));
  }
  // The slot must not hold a running thread, since assigning over one terminates the process.
  gtk_thread() = std::move(thread);
  return std::shared_ptr<platform::Clipboard>(std::make_shared<OnGtkThread>());
}

void stop_gtk_clipboard_thread() {
  // Nothing was started, or it has been stopped already.
  if (!gtk_thread().joinable()) return;
  // Posted because the quit has to run inside the loop; work queued earlier at the same priority
  // is done first.
  post_to_main([] { gtk_main_quit(); });
  gtk_thread().join();
}

}  // namespace shell
