#include "runtime/runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace runtime {

namespace {

unsigned default_workers(unsigned workers) {
  return workers != 0 ? workers : std::max(2u, std::thread::hardware_concurrency());
}

}  // namespace

Runtime::LazyPool::LazyPool(unsigned threads) : threads_(threads) {}
Runtime::LazyPool::~LazyPool() = default;

asio::thread_pool& Runtime::LazyPool::get() {
  std::call_once(made_, [this] { pool_ = std::make_unique<asio::thread_pool>(threads_); });
  return *pool_;
}

void Runtime::LazyPool::join() {
  // Only the owner joins, after the last task: no post races with this read.
  if (pool_) pool_->join();
}

Runtime::Runtime(unsigned workers, unsigned blocking)
    : workers_(default_workers(workers)), blocking_(std::max(1u, blocking)) {}

Runtime::~Runtime() {
  wait_idle();
  workers_.join();
  blocking_.join();
}

void run_catching(const std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    // Tasks answer their own failures; this only keeps a stray one from ending the process.
    std::fprintf(stderr, "task ended abnormally: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "task ended abnormally\n");
  }
}

void Runtime::track(std::function<void()>& task) {
  {
    std::lock_guard lock(mutex_);
    ++in_flight_;
  }
  task = [this, inner = std::move(task)]() mutable {
    run_catching(inner);
    inner = nullptr;  // what the task holds goes before it counts as done (wait_idle)
    finish();
  };
}

void Runtime::finish() {
  std::lock_guard lock(mutex_);
  if (--in_flight_ == 0) idle_.notify_all();
}

void Runtime::spawn(std::function<void()> task) {
  track(task);
  asio::post(workers_.get(), std::move(task));
}

void Runtime::spawn_blocking(std::function<void()> work) {
  track(work);
  asio::post(blocking_.get(), std::move(work));
}

void Runtime::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return in_flight_ == 0; });
}

}  // namespace runtime
