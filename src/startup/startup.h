// `run`: puts the application together on the webview shell in a fixed order and hands control
// to the shell's event loop.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "app/dispatcher.h"
#include "services/index_registry.h"
#include "config/app_context.h"
#include "error/result.h"
#include "platform/file_ops_fwd.h"
#include "shell_core/embedded_frontend.h"
#include "shell_core/plugin_call.h"

namespace startup {

// The shell's request handler: `command_dispatcher`.
using InvokeHandler = std::function<bool(const app::Services&, app::Request&)>;

// What `run` needs of a webview shell. Called on the main thread only.
class ShellBuilder {
 public:
  virtual ~ShellBuilder() = default;
  // `open_links_externally` is the opener's option for links clicked in the page.
  virtual void plugin(shell_core::ShellPlugin plugin, bool open_links_externally = false) = 0;
  // The registry as read at start-up, and the seam it was read through: the one the service
  // bundle is built over.
  virtual void manage(commands::VectorIndexState state, std::shared_ptr<platform::FileSystem> files) = 0;
  virtual void invoke_handler(InvokeHandler handler) = 0;
  // Creates window `main` from the context and runs the event loop on the calling thread until
  // it ends. The error is the shell's own text.
  virtual error::Result<error::Unit, std::string> run(config::ApplicationContext context) = 0;
};

// The steps around the builder; the defaults are the real ones.
struct StartupSteps {
  // The seam of the whole program: the host's by default. Every step below reads through it.
  std::shared_ptr<platform::FileSystem> files;
  std::function<void(platform::FileSystem& files)> setup_ort_runtime;
  std::function<commands::IndexRegistry(std::shared_ptr<platform::FileSystem> files)> load_index_registry;
  std::function<config::ApplicationContext(const shell_core::EmbeddedFrontend&)> build_context;
  std::size_t context_stack_size = 8 * 1024 * 1024;
};
StartupSteps default_startup_steps();

// Exit status of a start-up that ended abnormally.
inline constexpr int kAbnormalExit = 101;

// Outcome of building the context on its own thread.
struct ContextOutcome {
  enum class Kind { Built, ThreadFailed, Abnormal } kind = Kind::Built;
  std::unique_ptr<config::ApplicationContext> context;  // when built
  std::string detail;                                   // the system's error, or what ended the builder
};

// Runs `build` on a thread named "context-create" with a stack of `stack_size` bytes and
// waits for it; an exception escaping `build` is its abnormal end.
ContextOutcome build_context_on_thread(const std::function<config::ApplicationContext()>& build,
                                       std::size_t stack_size);

// In order: the ONNX Runtime location; the builder; plugins file system, dialog, opener (links
// open externally); the registry as managed `VectorIndexState` with the seam `steps.files` it
// was read through; plugins updater and process;
// `command_dispatcher` as invoke handler; the context on its own thread; the shell's run.
// Returns 0 after the event loop ends. Failures write one line on stderr and return 101:
// "unable to create thread with 8MiB stack: {}", "failed to build the application context: the
// generated context failed during creation: {}", "error while running Sorvanta: {}".
int run(const std::function<std::unique_ptr<ShellBuilder>()>& make_builder,
        const shell_core::EmbeddedFrontend& frontend, const StartupSteps& steps = default_startup_steps());

}  // namespace startup
