/*
 * Keeps event names in a set behind one mutex, which each method holds for its whole body.
 */
#include "shell_core/event_subscriptions.h"

namespace shell_core {

void EventSubscriptions::listen(std::string_view event) {
  std::lock_guard lock(mutex_);
  // A repeated listen adds nothing, so a single unlisten ends it however often the page
  // subscribed.
  events_.emplace(event);
}

void EventSubscriptions::unlisten(std::string_view event) {
  std::lock_guard lock(mutex_);
  if (const auto it = events_.find(event); it != events_.end()) events_.erase(it);
}

bool EventSubscriptions::is_listened(std::string_view event) const {
  std::lock_guard lock(mutex_);
  return events_.find(event) != events_.end();
}

void EventSubscriptions::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace shell_core
