/*
 * Queues tasks on an asio pool and lets post add threads to it, comparing under the mutex the
 * unfinished tasks with the threads started.
 */
#include "runtime/growing_pool.h"

#include <algorithm>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace runtime {

// A pool of no threads of its own: the threads started here attach to it.
GrowingPool::GrowingPool(unsigned size) : size_(std::max(1u, size)), pool_(std::make_unique<asio::thread_pool>(0)) {}

GrowingPool::~GrowingPool() { join(); }

void GrowingPool::post(std::function<void()> task, std::function<void()> done) {
  {
    std::lock_guard lock(mutex_);
    ++waiting_or_running_;
    // The count includes this task: with 2 threads and 2 unfinished tasks it is 3 > 2, so a thread
    // starts if size_ allows.
    if (waiting_or_running_ > threads_.size() && threads_.size() < size_)
      threads_.emplace_back([pool = pool_.get()] { pool->attach(); });
  }
  asio::post(*pool_, [this, task = std::move(task), done = std::move(done)]() mutable {
    task();
    task = nullptr;
    // Comes before done, so that a post made after done can reuse this thread instead of starting
    // another.
    ran();
    done();
  });
}

void GrowingPool::ran() {
  std::lock_guard lock(mutex_);
  --waiting_or_running_;
}

void GrowingPool::join() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  if (threads.empty()) return;
  pool_->stop();
  for (auto& thread : threads) thread.join();
}

}  // namespace runtime
