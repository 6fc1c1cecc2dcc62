/*
 * Lets a cancel and the scan it is meant for arrive in either order: registration hands out a
 * shared flag, a cancel sets it, and a cancel that comes first leaves a timed note which the
 * registration uses up. One mutex guards both maps.
 */
#include "services/cancel.h"

namespace commands {

CancelFlag CancelRegistry::register_flag(std::uint32_t id) {
  std::lock_guard lock(mutex);
  std::erase_if(flags, [](const auto& entry) { return entry.second->load(); });
  forget_expired_cancels();
  // `erase` returns 1 when a note was waiting, so the flag starts true and that note cannot cancel
  // a second scan.
  auto flag = std::make_shared<std::atomic<bool>>(early_cancels.erase(id) > 0);
  flags[id] = flag;
  return flag;
}

void CancelRegistry::cancel(std::uint32_t id) {
  std::lock_guard lock(mutex);
  forget_expired_cancels();
  const auto it = flags.find(id);
  if (it != flags.end()) it->second->store(true);
  // Only the registry holds the flag of a task that has ended.
  if (it == flags.end() || it->second.use_count() == 1) early_cancels[id] = now();
}

void CancelRegistry::forget_expired_cancels() {
  const TimePoint current = now();
  std::erase_if(early_cancels, [&](const auto& entry) { return current - entry.second >= kEarlyCancelLife; });
}

CancelRegistry& TASK_CANCEL_FLAGS() {
  static CancelRegistry registry;
  return registry;
}

CancelFlag register_cancel_flag(std::uint32_t id) { return TASK_CANCEL_FLAGS().register_flag(id); }

CancelFlag flag_for(std::optional<std::uint32_t> task_id) {
  return task_id ? register_cancel_flag(*task_id) : CancelFlag{};
}

}  // namespace commands
