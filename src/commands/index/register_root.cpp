/*
 * Keeps the saved list of roots and the registry in memory in step. Both functions work in three
 * stages: fetch what they need under the state's mutex, save the list without it, then lock again
 * and take over the saved list. Because others may change the registry in between, the last stage
 * tests the registration anew.
 */
#include "commands/index/register_root.h"

#include <algorithm>
#include <mutex>

namespace commands {

error::Result<SharedIndex, std::string> open_and_register(const VectorIndexState& state, const std::string& root,
                                                          bool use_int8) {
  platform::FileSystem* files = nullptr;
  SharedIndex index;
  {
    std::lock_guard lock(state->mutex);
    auto opened = ensure_loaded(state->registry, root, use_int8);
    // An open error and a root registered before both leave here, so the list is saved just for a
    // new root.
    if (!opened || is_registered(state->registry, root)) return opened;
    index = std::move(opened).value();
    files = &state->registry.files();
  }
  auto saved = IndexRegistry::save_change(*files, [&](IndexRegistry::Roots& list) {
    if (std::find(list.begin(), list.end(), root) == list.end()) list.push_back(root);
  });
  if (!saved) return error::err(std::move(saved).error());
  std::lock_guard lock(state->mutex);
  auto& registry = state->registry;
  registry.take(std::move(saved).value());
  if (!is_registered(registry, root)) return index;  // removed again meanwhile
  // If another thread registered the root while the mutex was free, try_emplace keeps that index
  // and the caller gets it instead of a second one.
  return registry.loaded.try_emplace(root, index).first->second;
}

error::Result<error::Unit, std::string> unregister_root(const VectorIndexState& state, const std::string& root) {
  platform::FileSystem* files = nullptr;
  {
    std::lock_guard lock(state->mutex);
    files = &state->registry.files();
  }
  auto saved = IndexRegistry::save_change(*files, [&](IndexRegistry::Roots& list) { std::erase(list, root); });
  if (!saved) return error::err(std::move(saved).error());
  std::lock_guard lock(state->mutex);
  auto& registry = state->registry;
  registry.take(std::move(saved).value());
  // The root can be in the list again by now; its index then stays loaded.
  if (!is_registered(registry, root)) registry.loaded.erase(root);
  return error::Unit{};
}

}  // namespace commands
