// The async runtime: a worker pool for async commands and a separate blocking pool for
// long file-system work, with a count of everything queued or running. Each pool starts a
// thread only when a task finds every started one busy and keeps it, so a start-up that only
// answers sync commands creates none and one request starts the threads it needs. The
// runtime also keeps the data-parallel pool's (oneTBB) workers, once a scan has started them,
// until it ends, rather than each scan starting them anew.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "runtime/growing_pool.h"

namespace runtime {

// Runs `task`; an exception escaping it is written to standard error and goes no further.
void run_catching(const std::function<void()>& task);

class Runtime {
 public:
  // At most `workers` threads for async tasks (0: one per available core, at least 2) and
  // `blocking` threads for blocking work; no thread before the first task.
  explicit Runtime(unsigned workers = 0, unsigned blocking = 64);
  ~Runtime();  // waits for queued work, then joins
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker thread. Safe from any thread.
  void spawn(std::function<void()> task);
  // Runs `work` on the blocking pool. Safe from any thread.
  void spawn_blocking(std::function<void()> work);
  // Returns once nothing is queued or running, including work spawned meanwhile; what the
  // tasks captured is released by then.
  void wait_idle();

 private:
  void track(std::function<void()>& task);
  void finish();

  GrowingPool workers_;
  GrowingPool blocking_;
  std::shared_ptr<void> data_parallel_;  // a oneTBB arena: holds its workers between scans
  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t in_flight_ = 0;
};

}  // namespace runtime
