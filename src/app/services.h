// The service bundle: what every command may use besides its arguments. The desktop program,
// the headless host and the tests each build it with `make_services`, so they differ only in
// their `AppHandle` and, for tests, in the seam and the size of the pools.
#pragma once

#include <memory>

#include "app/lanes.h"
#include "services/index_registry.h"
#include "platform/clipboard.h"
#include "platform/file_ops_fwd.h"
#include "runtime/app_handle.h"
#include "runtime/runtime.h"

namespace app {

// A clipboard whose calls fail with "No system clipboard is available in this program".
std::shared_ptr<platform::Clipboard> no_clipboard();

struct Services {
  std::shared_ptr<runtime::AppHandle> app;
  commands::VectorIndexState state;
  std::shared_ptr<runtime::Runtime> runtime;    // the worker pool and the blocking pool
  std::shared_ptr<platform::FileSystem> files;  // the platform seam
  // The system clipboard's file lists; hosts without one keep the one that says so.
  std::shared_ptr<platform::Clipboard> clipboard = no_clipboard();
  // The lanes of queued commands, over `runtime` (declared after it, so they go first).
  std::shared_ptr<Lanes> lanes;
};

struct ServiceOptions {
  unsigned workers = 0;    // threads of the worker pool; 0: one per processor
  unsigned blocking = 64;  // threads of the blocking pool
  std::shared_ptr<platform::Clipboard> clipboard = no_clipboard();
};

// The bundle over `app`, `state` and the seam `files` (the one the host read the registry
// through; the state's registry adopts it when it has none), with a new runtime of the given
// pools. Call once per host, from any thread; the pools start at once and end when the last
// copy of the bundle goes.
Services make_services(std::shared_ptr<runtime::AppHandle> app, commands::VectorIndexState state,
                       std::shared_ptr<platform::FileSystem> files, const ServiceOptions& options = {});

}  // namespace app
