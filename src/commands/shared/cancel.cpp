/*
 * Keeps the flags by which running scans are told to stop, with one mutex guarding each access to
 * the map.
 */
#include "commands/shared/cancel.h"

namespace commands {
namespace {

std::atomic<bool> g_registry_created{false};

}  // namespace

CancelRegistry& TASK_CANCEL_FLAGS() {
  static CancelRegistry registry;
  g_registry_created.store(true);
  return registry;
}

CancelFlag register_cancel_flag(std::uint32_t id) {
  auto& registry = TASK_CANCEL_FLAGS();
  std::lock_guard lock(registry.mutex);
  // Erasing drops only the registry's share; a scan still holding the flag goes on seeing it set.
  std::erase_if(registry.flags, [](const auto& entry) { return entry.second->load(); });
  auto flag = std::make_shared<std::atomic<bool>>(false);
  registry.flags[id] = flag;
  return flag;
}

void cancel_task(std::uint32_t id) {
  // Before any registration there is nothing to cancel, so the registry isn't created.
  if (!g_registry_created.load()) return;
  auto& registry = TASK_CANCEL_FLAGS();
  std::lock_guard lock(registry.mutex);
  if (auto it = registry.flags.find(id); it != registry.flags.end()) it->second->store(true);
}

}  // namespace commands
