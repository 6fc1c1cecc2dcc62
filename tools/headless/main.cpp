// sorvanta-headless: the program's state and commands over standard input and output.
// SORVANTA_HEADLESS_HOLD_BUILD=FILE holds a running index build while FILE exists (see BuildHold).
// SORVANTA_HEADLESS_LOCK_WAIT_MS=N waits up to N ms for a store's lock instead of about 2 s (tests
// that run many instances against one store at once).
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "services/index_registry.h"
#include "headless/host.h"
#include "headless/lazy_clipboard.h"
#include "platform/executable.h"
#include "platform/file_lock.h"
#include "platform/file_ops_fwd.h"
#include "vector_index/ort_runtime.h"

namespace {

headless::BuildHold build_hold_from_environment() {
  const char* gate = std::getenv("SORVANTA_HEADLESS_HOLD_BUILD");
  if (gate == nullptr || *gate == '\0') return {};
  return {std::filesystem::path(gate)};
}

void lock_wait_from_environment() {
  const char* text = std::getenv("SORVANTA_HEADLESS_LOCK_WAIT_MS");
  if (text == nullptr) return;
  long long ms = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, ec] = std::from_chars(text, end, ms);
  if (ec == std::errc() && stop == end && ms > 0) platform::set_lock_wait(std::chrono::milliseconds(ms));
}

}  // namespace

int main() {
  // No window here for assistive technologies to read: GTK, started for the clipboard, opens no
  // accessibility bridge (a bus connection it would keep until exit). Set before any thread runs.
  ::setenv("NO_AT_BRIDGE", "1", 0);
  lock_wait_from_environment();
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  // Reading must not flush the output: answers are written only under LineWriter's lock.
  std::cin.tie(nullptr);

  // The one seam of this host: the registry is read through it, and the bundle is built over it.
  const auto files = platform::shared_host_file_system();
  vector_index::setup_ort_runtime(*files);
  auto state = commands::make_vector_index_state(commands::IndexRegistry::load_from_disk(files));

  const auto resource_dir = platform::resource_dir().value_or(std::filesystem::path());
  auto out = std::make_shared<headless::LineWriter>(std::cout);
  // With a display the clipboard is the desktop's, served by GTK on a thread of its own from
  // the first clipboard command on; without one the clipboard commands say so.
  app::ServiceOptions options;
  options.clipboard = std::make_shared<headless::LazyClipboard>(resource_dir);
  const app::Services services = app::make_services(
      std::make_shared<headless::HeadlessHandle>(out, resource_dir, build_hold_from_environment()), state, files,
      options);
  return headless::serve(std::cin, out, services);
}
