// The async runtime: a worker pool for async commands and a separate blocking pool for
// long file-system work, with a count of everything queued or running.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace asio {
class thread_pool;
}

namespace app {

class Runtime {
 public:
  // `workers` threads for async tasks, `blocking` threads for blocking work.
  explicit Runtime(unsigned workers = 0, unsigned blocking = 64);
  ~Runtime();  // waits for queued work, then joins
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker thread. Safe from any thread.
  void spawn(std::function<void()> task);
  // Runs `work` on the blocking pool. Safe from any thread.
  void spawn_blocking(std::function<void()> work);
  // Returns once nothing is queued or running, including work spawned meanwhile.
  void wait_idle();

 private:
  void track(std::function<void()>& task);
  void finish();

  std::unique_ptr<asio::thread_pool> workers_;
  std::unique_ptr<asio::thread_pool> blocking_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t in_flight_ = 0;
};

}  // namespace app
