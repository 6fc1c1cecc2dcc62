// A lane of the blocking pool: work posted to it runs there one item at a time, in the order
// posted, so requests that share a state (the tags file, the icon cache) keep the order in
// which they came without holding the thread that delivered them.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "runtime/runtime.h"

namespace runtime {

class SerialLane {
 public:
  // `runtime` is borrowed: it must outlive the lane and everything posted to it.
  explicit SerialLane(Runtime& runtime);
  SerialLane(const SerialLane&) = delete;
  SerialLane& operator=(const SerialLane&) = delete;

  // Queues `work`; safe from any thread. It runs on a blocking-pool thread after everything
  // posted before it has ended. `Runtime::wait_idle` waits for the lane's queue too.
  void post(std::function<void()> work);

 private:
  struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
    bool running = false;
  };
  static void drain(const std::shared_ptr<Queue>& queue);

  Runtime& runtime_;
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace runtime
