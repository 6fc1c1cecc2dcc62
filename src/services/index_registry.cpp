/*
 * Keeps the list of indexed folders in memory in step with its saved file. A change has two
 * stages: save_change edits the file's own list and numbers the result, then take moves it into
 * memory if that number is newer. The split lets a caller do the slow file work without the
 * state's lock and hold it just for take; add_root and remove_root run both stages through
 * change_roots.
 */
#include "services/index_registry.h"

#include <algorithm>
#include <atomic>

#include "services/private_folders.h"
#include "services/typed_store.h"
#include "common/own_files.h"

namespace commands {

std::filesystem::path IndexRegistry::registry_path() { return *common::own_file_path(common::OwnFile::IndexRoots); }

namespace {

error::Result<TypedStore<IndexRegistry::Roots>, std::string> registry_store(platform::FileSystem& files) {
  auto path = own_file_in_private_folder(common::OwnFile::IndexRoots, files);
  if (!path) return error::err(std::move(path).error());
  return TypedStore<IndexRegistry::Roots>(files, *path, "the list of indexed folders");
}

}  // namespace

IndexRegistry IndexRegistry::load_from_disk(std::shared_ptr<platform::FileSystem> files) {
  IndexRegistry registry;
  registry.files_ = std::move(files);
  auto store = registry_store(registry.files());
  if (store) {
    registry.roots = store->read();
  } else {
    // The registry is still returned, with an empty list, so a refused folder does not stop the
    // start.
    log_line(registry.files(), store.error());
  }
  return registry;
}

error::Result<IndexRegistry::SavedRoots, std::string> IndexRegistry::save_change(
    platform::FileSystem& files, const std::function<void(Roots&)>& change) {
  // Counted under the file's lock in this process, so later saves count higher.
  static std::atomic<std::uint64_t> saves{0};
  auto store = registry_store(files);
  if (!store) return error::err(std::move(store).error());
  std::uint64_t order = 0;
  auto updated = store->update([&](Roots& list) {
    change(list);
    // Numbered inside the update callback; done after it, two threads could number their saves in
    // the reverse of the order they were written.
    order = ++saves;
    return true;
  });
  if (!updated) return error::err(std::move(updated).error());
  return SavedRoots{std::move(updated).value(), order};
}

void IndexRegistry::take(SavedRoots saved) {
  // If saves 5 and 6 reach memory as 6 then 5, the older list is dropped here. Saves count from 1,
  // so the first one beats the loaded list's 0.
  if (saved.order <= taken_order_) return;
  roots = std::move(saved.roots);
  taken_order_ = saved.order;
}

error::Result<error::Unit, std::string> IndexRegistry::add_root(const std::string& root) {
  return change_roots([&](Roots& list) {
    // Searches the list handed in by the store, not the one in memory, so a root saved by another
    // instance is not added twice.
    if (std::find(list.begin(), list.end(), root) == list.end()) list.push_back(root);
  });
}

error::Result<error::Unit, std::string> IndexRegistry::remove_root(const std::string& root) {
  return change_roots([&](Roots& list) { std::erase(list, root); });
}

error::Result<error::Unit, std::string> IndexRegistry::change_roots(const std::function<void(Roots&)>& change) {
  auto saved = save_change(files(), change);
  if (!saved) return error::err(std::move(saved).error());
  take(std::move(saved).value());
  return error::Unit{};
}

platform::FileSystem& IndexRegistry::files() const { return *files_; }

void IndexRegistry::adopt_files(const std::shared_ptr<platform::FileSystem>& files) {
  // The first file system stays; a later call changes nothing.
  if (!files_) files_ = files;
}

VectorIndexState make_vector_index_state(IndexRegistry registry) {
  auto state = std::make_shared<SharedIndexRegistry>();
  state->registry = std::move(registry);
  return state;
}

}  // namespace commands
