#include "services/index_registry.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "services/json_file_store.h"
#include "common/own_files.h"

namespace commands {

std::filesystem::path IndexRegistry::registry_path() { return *common::own_file_path(common::OwnFile::IndexRoots); }

namespace {

JsonFileStore registry_store(platform::FileSystem& files) {
  return JsonFileStore(files, IndexRegistry::registry_path(), "the list of indexed folders");
}

}  // namespace

IndexRegistry IndexRegistry::load_from_disk(std::shared_ptr<platform::FileSystem> files) {
  IndexRegistry registry;
  registry.files_ = std::move(files);
  const JsonFileStore store = registry_store(registry.files());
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
  const JsonFileStore store = registry_store(files());
  auto updated = store.update<Roots>(change);
  if (!updated) {
    fmt::print(stderr, "{}\n", updated.error());
    return;
  }
  if (updated->set_aside) fmt::print(stderr, "{}\n", updated->set_aside->report(store.path()));
  roots = std::move(*updated->value);
}

platform::FileSystem& IndexRegistry::files() const { return *files_; }

void IndexRegistry::adopt_files(const std::shared_ptr<platform::FileSystem>& files) {
  if (!files_) files_ = files;
}

VectorIndexState make_vector_index_state(IndexRegistry registry) {
  auto state = std::make_shared<SharedIndexRegistry>();
  state->registry = std::move(registry);
  return state;
}

}  // namespace commands
