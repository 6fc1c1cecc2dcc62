// A thread pool that starts a thread only when a task finds every started one busy, up to its
// size, and keeps each thread until it is joined. A host that answers one request starts the
// threads that request needs, not the whole pool.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace asio {
class thread_pool;
}

namespace runtime {

class GrowingPool {
 public:
  // At most `size` threads (at least 1); none before the first task.
  explicit GrowingPool(unsigned size);
  ~GrowingPool();  // joins
  GrowingPool(const GrowingPool&) = delete;
  GrowingPool& operator=(const GrowingPool&) = delete;

  // Runs `task`, which must not throw, on a thread of the pool, starting one when every
  // started thread has a task; then `done` on the same thread, once that thread counts as
  // free again. Safe from any thread, but not after `join`.
  void post(
      std::function<void()> task, std::function<void()> done = [] {});
  // Ends the threads and waits for them. Call only once nothing is queued or running.
  void join();

 private:
  void ran();

  unsigned size_;
  std::unique_ptr<asio::thread_pool> pool_;
  std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::size_t waiting_or_running_ = 0;  // tasks posted and not yet done
};

}  // namespace runtime
