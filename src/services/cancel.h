// Cancellation of long scans by a task id chosen by the front end.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace commands {

// Starts false and can only become true; shared by the registry and the scan that owns it.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Process-wide map from task id to flag, at most one flag per id. A cancel that finds no
// running task under its id may have overtaken a scan still waiting to start: the id is
// remembered, for `kEarlyCancelLife` at most, and the scan that registers it next starts
// cancelled.
struct CancelRegistry {
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds kEarlyCancelLife{5};

  std::mutex mutex;
  std::map<std::uint32_t, CancelFlag> flags;
  std::map<std::uint32_t, TimePoint> early_cancels;  // id → when it was cancelled
  std::function<TimePoint()> now = [] { return std::chrono::steady_clock::now(); };

  // See `register_cancel_flag` and the command `cancel_task` (commands/system/cancel_task.h).
  CancelFlag register_flag(std::uint32_t id);
  void cancel(std::uint32_t id);

 private:
  void forget_expired_cancels();
};

// Created on first use; lives until the process ends.
CancelRegistry& TASK_CANCEL_FLAGS();

// Drops every entry whose flag is already set, then stores a fresh flag under `id` (replacing
// an older one, whose holder keeps it) and returns it. The flag is unset unless `id` was
// cancelled early. Never fails.
CancelFlag register_cancel_flag(std::uint32_t id);

// The flag registered under `task_id`, or none without an id (such a scan cannot be cancelled).
CancelFlag flag_for(std::optional<std::uint32_t> task_id);

// True once the flag is set; a missing flag is never cancelled.
inline bool is_cancelled(const CancelFlag& flag) { return flag && flag->load(std::memory_order_relaxed); }

}  // namespace commands
