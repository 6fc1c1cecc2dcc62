// The async runtime: a worker pool for async commands and a separate blocking pool for
// long file-system work, with a count of everything queued or running. Each pool starts its
// threads when the first task is posted to it, so a start-up that only answers sync commands
// creates none.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace asio {
class thread_pool;
}

namespace runtime {

// Runs `task`; an exception escaping it is written to standard error and goes no further.
void run_catching(const std::function<void()>& task);

class Runtime {
 public:
  // `workers` threads for async tasks (0: one per available core, at least 2), `blocking`
  // threads for blocking work; neither pool exists before its first task.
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
  // A pool made on first use; safe from any thread.
  class LazyPool {
   public:
    explicit LazyPool(unsigned threads);
    ~LazyPool();
    asio::thread_pool& get();
    void join();  // no-op when the pool was never made

   private:
    unsigned threads_;
    std::once_flag made_;
    std::unique_ptr<asio::thread_pool> pool_;
  };

  void track(std::function<void()>& task);
  void finish();

  LazyPool workers_;
  LazyPool blocking_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t in_flight_ = 0;
};

}  // namespace runtime
