/*
 * Runs posted work in order through a single drain task, started by the post that finds none
 * running; the queue is shared so that a drain can outlive the lane.
 */
#include "runtime/serial_lane.h"

namespace runtime {

SerialLane::SerialLane(Runtime& runtime) : runtime_(runtime) {}

void SerialLane::post(std::function<void()> work) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->items.push_back(std::move(work));
    if (queue_->running) return;
    queue_->running = true;
  }
  runtime_.spawn_blocking([queue = queue_] { drain(queue); });
}

// One blocking-pool task runs the lane until its queue is empty.
void SerialLane::drain(const std::shared_ptr<Queue>& queue) {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(queue->mutex);
      // The check and the clearing of running share one lock, so an item posted meanwhile is
      // either seen here or starts a new drain.
      if (queue->items.empty()) {
        queue->running = false;
        return;
      }
      work = std::move(queue->items.front());
      queue->items.pop_front();
    }
    run_catching(work);
  }
}

}  // namespace runtime
