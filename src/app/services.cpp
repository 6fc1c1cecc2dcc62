/*
 * Builds the bundle a host hands to its commands: the registry adopts the seam, then the runtime
 * and the lanes over it are created.
 */
#include "app/services.h"

#include <mutex>
#include <utility>

namespace app {

Services make_services(std::shared_ptr<runtime::AppHandle> app, commands::VectorIndexState state,
                       std::shared_ptr<platform::FileSystem> files, const ServiceOptions& options) {
  // A null state is accepted. The seam is copied here because the bundle takes it below.
  if (state) {
    std::lock_guard lock(state->mutex);
    state->registry.adopt_files(files);
  }
  auto runtime = std::make_shared<runtime::Runtime>(options.workers, options.blocking);
  auto lanes = std::make_shared<Lanes>(*runtime);
  return Services{std::move(app),   std::move(state),  std::move(runtime),
                  std::move(files), options.clipboard, std::move(lanes)};
}

std::shared_ptr<platform::Clipboard> no_clipboard() {
  return platform::unavailable_clipboard("No system clipboard is available in this program");
}

}  // namespace app
