/*
 * Wires the application together and turns a failed context build or a failed shell run into one
 * stderr line and an exit status. `run` takes its outside work from `StartupSteps`, so a caller
 * can swap the file system, the registry loader or the context builder and keep the order. One
 * `files` seam is shared by the ONNX Runtime set-up, the registry load and the builder. The
 * context is made on a second thread and returns in a `ContextOutcome`, whose kind must be checked
 * before the pointer in it is used.
 */
#include "startup/startup.h"

#include <exception>

#include <fmt/format.h>

#include "platform/file_ops_fwd.h"
#include "platform/stack_thread.h"
#include "vector_index/ort_runtime.h"

namespace startup {
namespace {

// Diagnostics are single lines.
std::string one_line(std::string text) {
  // Each break character is replaced in place, so "a\r\nb" becomes "a", two spaces, "b".
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

StartupSteps default_startup_steps() {
  return StartupSteps{platform::shared_host_file_system(), &vector_index::setup_ort_runtime,
                      &commands::IndexRegistry::load_from_disk, &config::build_application_context};
}

ContextOutcome build_context_on_thread(const std::function<config::ApplicationContext()>& build,
                                       std::size_t stack_size) {
  ContextOutcome outcome;
  auto started = platform::run_on_thread_with_stack("context-create", stack_size, [&] {
    // Caught on the new thread itself, so a throwing builder comes back as data that `run` can
    // print.
    try {
      outcome.context = std::make_unique<config::ApplicationContext>(build());
    } catch (const std::exception& e) {
      outcome.kind = ContextOutcome::Kind::Abnormal;
      outcome.detail = e.what();
    } catch (...) {
      outcome.kind = ContextOutcome::Kind::Abnormal;
      outcome.detail = "unknown fault";
    }
  });
  // `outcome` starts as Built with a null context, so returning it after a failed start would pass
  // for success.
  if (!started) return ContextOutcome{ContextOutcome::Kind::ThreadFailed, nullptr, started.error()};
  return outcome;
}

int run(const std::function<std::unique_ptr<ShellBuilder>()>& make_builder,
        const shell_core::EmbeddedFrontend& frontend, const StartupSteps& steps) {
  using shell_core::ShellPlugin;
  steps.setup_ort_runtime(*steps.files);
  std::unique_ptr<ShellBuilder> builder = make_builder();
  builder->plugin(ShellPlugin::FileSystem);
  builder->plugin(ShellPlugin::Dialog);
  builder->plugin(ShellPlugin::Opener, /*open_links_externally=*/true);
  builder->manage(commands::make_vector_index_state(steps.load_index_registry(steps.files)), steps.files);
  builder->plugin(ShellPlugin::Updater);
  builder->plugin(ShellPlugin::Process);
  builder->invoke_handler(&app::command_dispatcher);

  ContextOutcome built = build_context_on_thread([&] { return steps.build_context(frontend); },
                                                 steps.context_stack_size);
  switch (built.kind) {
    case ContextOutcome::Kind::ThreadFailed:
      fmt::print(stderr, "unable to create thread with 8MiB stack: {}\n", one_line(built.detail));
      return kAbnormalExit;
    case ContextOutcome::Kind::Abnormal:
      fmt::print(stderr, "failed to build the application context: the generated context failed during creation: {}\n",
                 one_line(built.detail));
      return kAbnormalExit;
    case ContextOutcome::Kind::Built: break;
  }
  // The switch has already returned for the other kinds, so `context` is non-null here.
  auto ran = builder->run(std::move(*built.context));
  if (!ran) {
    fmt::print(stderr, "error while running Sorvanta: {}\n", one_line(ran.error()));
    return kAbnormalExit;
  }
  return 0;
}

}  // namespace startup
