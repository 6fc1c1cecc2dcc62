#include "services/index_registry.h"

#include <algorithm>

#include "services/typed_store.h"
#include "common/own_files.h"

namespace commands {

std::filesystem::path IndexRegistry::registry_path() { return *common::own_file_path(common::OwnFile::IndexRoots); }

namespace {

TypedStore<std::vector<std::string>> registry_store(platform::FileSystem& files) {
  return {files, IndexRegistry::registry_path(), "the list of indexed folders"};
}

}  // namespace

IndexRegistry IndexRegistry::load_from_disk(std::shared_ptr<platform::FileSystem> files) {
  IndexRegistry registry;
  registry.files_ = std::move(files);
  registry.roots = registry_store(registry.files()).read();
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
  auto updated = registry_store(files()).update([&](Roots& list) {
    change(list);
    return true;
  });
  if (!updated) {
    log_line(files(), updated.error());
    return;
  }
  roots = std::move(updated).value();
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
