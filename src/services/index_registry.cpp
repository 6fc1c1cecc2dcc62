#include "services/index_registry.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "common/json_file_store.h"
#include "common/own_files.h"
#include "platform/file_lock.h"

namespace commands {

std::filesystem::path IndexRegistry::registry_path() { return *common::own_file_path(common::OwnFile::IndexRoots); }

namespace {

common::JsonFileStore registry_store() {
  return common::JsonFileStore(IndexRegistry::registry_path(), platform::hold_file_lock);
}

}  // namespace

IndexRegistry IndexRegistry::load_from_disk() {
  IndexRegistry registry;
  const common::JsonFileStore store = registry_store();
  auto loaded = store.load<std::vector<std::string>>();
  if (!loaded) {
    fmt::print(stderr, "{}\n", loaded.error());
    return registry;
  }
  if (loaded->set_aside) fmt::print(stderr, "{}\n", loaded->set_aside->report(store.path()));
  if (loaded->value) registry.roots = std::move(*loaded->value);
  return registry;
}

void IndexRegistry::add_root(const std::string& root) {
  change_roots([&](Roots& list) {
    if (std::find(list.begin(), list.end(), root) == list.end()) list.push_back(root);
  });
}

void IndexRegistry::remove_root(const std::string& root) {
  change_roots([&](Roots& list) { std::erase(list, root); });
}

void IndexRegistry::change_roots(const std::function<void(Roots&)>& change) {
  change(roots);
  const common::JsonFileStore store = registry_store();
  auto updated = store.update<Roots>(change);
  if (!updated) {
    fmt::print(stderr, "{}\n", updated.error());
    return;
  }
  if (updated->set_aside) fmt::print(stderr, "{}\n", updated->set_aside->report(store.path()));
  roots = std::move(*updated->value);
}

VectorIndexState make_vector_index_state(IndexRegistry registry) {
  auto state = std::make_shared<SharedIndexRegistry>();
  state->registry = std::move(registry);
  return state;
}

}  // namespace commands
