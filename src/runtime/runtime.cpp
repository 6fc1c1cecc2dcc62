#include "runtime/runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace app {

Runtime::Runtime(unsigned workers, unsigned blocking) {
  if (workers == 0) workers = std::max(2u, std::thread::hardware_concurrency());
  workers_ = std::make_unique<asio::thread_pool>(workers);
  blocking_ = std::make_unique<asio::thread_pool>(std::max(1u, blocking));
}

Runtime::~Runtime() {
  wait_idle();
  workers_->join();
  blocking_->join();
}

void Runtime::track(std::function<void()>& task) {
  {
    std::lock_guard lock(mutex_);
    ++in_flight_;
  }
  task = [this, inner = std::move(task)] {
    try {
      inner();
    } catch (const std::exception& e) {
      // Tasks answer their own failures; this only keeps a stray one from ending the process.
      std::fprintf(stderr, "task ended abnormally: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "task ended abnormally\n");
    }
    finish();
  };
}

void Runtime::finish() {
  std::lock_guard lock(mutex_);
  if (--in_flight_ == 0) idle_.notify_all();
}

void Runtime::spawn(std::function<void()> task) {
  track(task);
  asio::post(*workers_, std::move(task));
}

void Runtime::spawn_blocking(std::function<void()> work) {
  track(work);
  asio::post(*blocking_, std::move(work));
}

void Runtime::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return in_flight_ == 0; });
}

}  // namespace app
