#include "app/services.h"

#include <mutex>
#include <utility>

namespace app {

Services make_services(std::shared_ptr<runtime::AppHandle> app, commands::VectorIndexState state,
                       const ServiceOptions& options) {
  if (state) {
    std::lock_guard lock(state->mutex);
    state->registry.adopt_files(options.files);
  }
  return Services{std::move(app), std::move(state),
                  std::make_shared<runtime::Runtime>(options.workers, options.blocking), options.files,
                  options.clipboard};
}

std::shared_ptr<platform::Clipboard> no_clipboard() {
  return platform::unavailable_clipboard("No system clipboard is available in this program");
}

}  // namespace app
