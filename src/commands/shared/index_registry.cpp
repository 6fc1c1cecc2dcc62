/*
 * Loads and saves the list of indexed roots through a JSON file store, and wraps the registry in
 * the shared, lockable state. Failures go to stderr and never reach the caller.
 */
#include "commands/shared/index_registry.h"

#include <cstdio>

#include <fmt/format.h>

#include "common/json_file_store.h"
#include "common/own_files.h"

namespace commands {

std::filesystem::path IndexRegistry::registry_path() { return *common::own_file_path(common::OwnFile::IndexRoots); }

IndexRegistry IndexRegistry::load_from_disk() {
  IndexRegistry registry;
  const common::JsonFileStore store(registry_path());
  auto loaded = store.load<std::vector<std::string>>();
  if (!loaded) {
    fmt::print(stderr, "{}\n", loaded.error());
    return registry;
  }
  // A set-aside file is only reported; without a value the roots stay empty.
  if (loaded->set_aside) fmt::print(stderr, "{}\n", loaded->set_aside->report(store.path()));
  if (loaded->value) registry.roots = std::move(*loaded->value);
  return registry;
}

void IndexRegistry::save() const {
  // Only the roots are written, so opened indexes don't survive a restart.
  auto saved = common::JsonFileStore(registry_path()).save(roots);
  if (!saved) fmt::print(stderr, "{}\n", saved.error());
}

VectorIndexState make_vector_index_state(IndexRegistry registry) {
  auto state = std::make_shared<SharedIndexRegistry>();
  state->registry = std::move(registry);
  return state;
}

}  // namespace commands
