/*
 * Gathers what startup registers (plugins, services, the invoke handler) and turns it into one
 * running GTK application. The setters just store their arguments, so they have to be called
 * before `run`, which refuses to start without a handler or a file system. `run` then builds the
 * shared ShellState, creates the window on it and blocks in the GTK main loop until the window's
 * destroy handler quits it.
 */
#include "shell/gtk_shell.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include <fmt/format.h>

#include "platform/reexec.h"
#include "shell/gtk_app_handle.h"
#include "shell/gtk_clipboard.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "shell/smoke_hook.h"

namespace shell {

void GtkShellBuilder::plugin(shell_core::ShellPlugin plugin, bool open_links_externally) {
  plugins_.insert(plugin);
  // The flag is taken from the Opener registration alone; for other plugins the argument is
  // ignored.
  if (plugin == shell_core::ShellPlugin::Opener) open_links_externally_ = open_links_externally;
}

void GtkShellBuilder::manage(commands::VectorIndexState state, std::shared_ptr<platform::FileSystem> files) {
  state_ = std::move(state);
  files_ = std::move(files);
}

void GtkShellBuilder::invoke_handler(startup::InvokeHandler handler) { handler_ = std::move(handler); }

error::Result<error::Unit, std::string> GtkShellBuilder::run(config::ApplicationContext context) {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return error::err(fmt::format("cannot open a display (DISPLAY={})", display ? display : "unset"));
  }
  if (!handler_) return error::err(std::string("no invoke handler installed"));
  if (!files_) return error::err(std::string("no file system managed"));

  const auto program = platform::own_program_path();
  // Stays null unless the Updater plugin was registered. It is built before the state because
  // `context` is read here and moved away below.
  std::shared_ptr<updater::UpdateService> updates;
  if (plugins_.count(shell_core::ShellPlugin::Updater) != 0) {
    updates = std::make_shared<updater::UpdateService>(
        updater::settings_from(context.updater, context.identity.version, program,
                               [](const char* n) { return std::getenv(n); }),
        files_);
  }
  // The app handle and the state share this link and these subscriptions, so both see the same
  // page and listeners.
  auto page = std::make_shared<PageLink>();
  auto subscriptions = std::make_shared<shell_core::EventSubscriptions>();
  auto state = std::make_unique<ShellState>(ShellState{
      std::move(context),
      app::make_services(std::make_shared<GtkAppHandle>(page, subscriptions), state_, files_,
                         app::ServiceOptions{.clipboard = gtk_clipboard()}),
      handler_,
      plugins_,
      open_links_externally_,
      argv_,
      program,
      page,
      subscriptions,
      nullptr,
      smoke_script(*files_).has_value(),
      updates,
  });
  // Its one error return comes before any GTK object points at the state, so the unique_ptr may
  // still free the state here.
  auto created = create_main_window(*state);
  if (!created) return created;
  gtk_main();
  // Kept until the process ends: GTK may still hold callbacks that point at the state, and
  // tasks still running on the runtime end with the process instead of holding it open.
  state.release();
  return error::Unit{};
}

}  // namespace shell
