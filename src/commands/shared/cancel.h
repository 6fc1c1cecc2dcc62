// Cancellation of long scans by a task id chosen by the front end.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace commands {

// Starts false and can only become true; shared by the registry and the scan that owns it.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Process-wide map from task id to flag, at most one flag per id.
struct CancelRegistry {
  std::mutex mutex;
  std::map<std::uint32_t, CancelFlag> flags;
};

// Created on first use; lives until the process ends.
CancelRegistry& TASK_CANCEL_FLAGS();

// Drops every entry whose flag is already set, then stores a fresh unset flag under `id`
// (replacing an older one, whose holder keeps it) and returns it. Never fails.
CancelFlag register_cancel_flag(std::uint32_t id);

// Sets the flag registered under `id`; an unknown id is ignored. Never fails.
void cancel_task(std::uint32_t id);

// True once the flag is set; a missing flag is never cancelled.
inline bool is_cancelled(const CancelFlag& flag) {
  return flag && flag->load(std::memory_order_relaxed);
}

}  // namespace commands
