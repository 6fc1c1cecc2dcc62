#include "runtime/runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include <tbb/task_arena.h>

namespace runtime {

namespace {

unsigned default_workers(unsigned workers) {
  return workers != 0 ? workers : std::max(2u, std::thread::hardware_concurrency());
}

}  // namespace

Runtime::Runtime(unsigned workers, unsigned blocking)
    : workers_(default_workers(workers)), blocking_(std::max(1u, blocking)), data_parallel_([] {
        // An initialised arena keeps oneTBB's workers alive when no scan runs; it starts none.
        auto arena = std::make_shared<tbb::task_arena>();
        arena->initialize();
        return arena;
      }()) {}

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
  };
}

void Runtime::finish() {
  std::lock_guard lock(mutex_);
  if (--in_flight_ == 0) idle_.notify_all();
}

void Runtime::spawn(std::function<void()> task) {
  track(task);
  workers_.post(std::move(task), [this] { finish(); });
}

void Runtime::spawn_blocking(std::function<void()> work) {
  track(work);
  blocking_.post(std::move(work), [this] { finish(); });
}

void Runtime::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return in_flight_ == 0; });
}

}  // namespace runtime
