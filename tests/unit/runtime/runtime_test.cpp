/*
 * Checks when a Runtime starts threads, how many it starts, and what holds once wait_idle returns.
 * It has two pools, one fed by spawn and one by spawn_blocking, whose limits are the two
 * constructor arguments in that order. Most tests count the threads of the process before and
 * after, so they see what the system sees and need no access to the pools. One test watches the
 * workers of oneTBB across two scans.
 */
#include "runtime/runtime.h"

#include <atomic>
#include <filesystem>
#include <latch>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <tbb/task_group.h>
#include <tbb/task_scheduler_observer.h>
#include <unistd.h>

namespace {

// The system lists one entry here per live thread of the process. The count includes the main
// thread and any left by earlier tests, so tests compare it with a value taken at their start.
std::size_t thread_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The entries are named after the kernel's thread ids, the same numbers that gettid returns, so
// both can be compared as text.
std::set<std::string> thread_ids() {
  std::set<std::string> ids;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(task.path().filename());
  return ids;
}

// `count` tasks that each wait until all of them run, so each needs a thread of its own.
void spawn_together(unsigned count, std::latch& all, std::atomic<int>& ran, auto spawn) {
  for (unsigned i = 0; i < count; ++i)
    spawn([&] {
      // With fewer threads than `count` the tasks would wait here for ever. The latch and the
      // counter are captured by reference, so callers wait for idle before either goes out of
      // scope.
      all.arrive_and_wait();
      ++ran;
    });
}

TEST(Runtime, StartsEachPoolOnItsFirstTask) {
  const std::size_t before = thread_count();
  runtime::Runtime runtime(3, 5);
  EXPECT_EQ(thread_count(), before) << "no thread before the first task";

  std::atomic<int> ran = 0;
  std::latch workers(3);
  spawn_together(3, workers, ran, [&](auto task) { runtime.spawn(task); });
  runtime.wait_idle();
  // An idle pool keeps its threads, so all three workers are still there to be counted.
  EXPECT_EQ(thread_count(), before + 3) << "the worker pool alone";

  std::latch blocking(5);
  spawn_together(5, blocking, ran, [&](auto task) { runtime.spawn_blocking(task); });
  runtime.wait_idle();
  EXPECT_EQ(thread_count(), before + 3 + 5);
  EXPECT_EQ(ran, 8);
}

TEST(Runtime, StartsAThreadOnlyWhenEveryStartedOneIsBusy) {
  const std::size_t before = thread_count();
  runtime::Runtime runtime(3, 64);
  std::atomic<int> ran = 0;
  // Each task has ended before the next is spawned, so no pool ever needs a second thread,
  // although the limits of 3 and 64 would allow it.
  for (int i = 0; i < 4; ++i) {
    runtime.spawn([&] { ++ran; });
    runtime.wait_idle();
    runtime.spawn_blocking([&] { ++ran; });
    runtime.wait_idle();
  }
  EXPECT_EQ(ran, 8);
  EXPECT_EQ(thread_count(), before + 2) << "one thread of each pool, kept and reused";
}

TEST(Runtime, NeverStartsMoreThreadsThanThePoolsSize) {
  const std::size_t before = thread_count();
  runtime::Runtime runtime(2, 3);
  std::atomic<int> ran = 0;
  std::latch blocking(3);
  spawn_together(3, blocking, ran, [&](auto task) { runtime.spawn_blocking(task); });
  // These 20 have to share the three threads that the latched tasks brought up. With those three
  // tasks, 23 run in all.
  for (int i = 0; i < 20; ++i) runtime.spawn_blocking([&] { ++ran; });
  runtime.wait_idle();
  EXPECT_EQ(ran, 23);
  EXPECT_EQ(thread_count(), before + 3);
}

// A scan runs its oneTBB task group on a walker thread of its own; the workers that the first
// scan starts serve the second one too.
TEST(Runtime, KeepsTheDataParallelWorkersBetweenScans) {
  runtime::Runtime runtime;
  // The threads of the pool that take part in one scan.
  class Workers : public tbb::task_scheduler_observer {
   public:
    Workers() { observe(true); }
    // The observer has to be switched off here, while the mutex and the set still exist, because a
    // worker could otherwise call into a partly destroyed object.
    ~Workers() override { observe(false); }
    void on_scheduler_entry(bool worker) override {
      // The walker thread enters the scheduler too, but it ends with its scan and so could never
      // be found again.
      if (!worker) return;
      std::lock_guard lock(mutex);
      ids.insert(std::to_string(gettid()));
    }
    std::mutex mutex;
    std::set<std::string> ids;
  };
  auto scan = [] {
    std::set<std::string> ids;
    std::thread walker([&] {
      Workers seen;
      tbb::task_group workers;
      std::atomic<long> sum = 0;
      for (int i = 0; i < 2000; ++i)
        workers.run([&] {
          for (int k = 0; k < 20000; ++k) sum += k;
        });
      workers.wait();
      ids = seen.ids;
    });
    walker.join();
    return ids;
  };
  const auto first = scan();
  const auto alive = thread_ids();
  // A worker of the second scan must have been alive before that scan began, and the loop after it
  // checks that the workers of the first scan outlived the second.
  for (const auto& id : scan()) EXPECT_TRUE(alive.contains(id)) << "worker " << id << " started anew";
  const auto still = thread_ids();
  for (const auto& id : first) EXPECT_TRUE(still.contains(id)) << "worker " << id << " ended";
}

TEST(Runtime, UnusedRuntimeEndsWithoutThreads) {
  const std::size_t before = thread_count();
  { runtime::Runtime runtime; }
  EXPECT_EQ(thread_count(), before);
}

TEST(Runtime, TasksSpawnedFromManyThreadsAllRun) {
  runtime::Runtime runtime(2, 2);
  std::atomic<int> ran = 0;
  std::vector<std::jthread> posters;
  for (int t = 0; t < 8; ++t) {
    posters.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        runtime.spawn([&] { ++ran; });
        runtime.spawn_blocking([&] { ++ran; });
      }
    });
  }
  // Clearing the vector joins the posting threads. Without that, wait_idle could return in a quiet
  // moment while more tasks were still to be posted.
  posters.clear();
  runtime.wait_idle();
  EXPECT_EQ(ran, 8 * 50 * 2);
}

// A build's slot is held by its task: once wait_idle returns, the next build must find it free.
TEST(Runtime, WhatATaskHoldsIsReleasedBeforeWaitIdleReturns) {
  runtime::Runtime runtime(1, 1);
  for (int i = 0; i < 200; ++i) {
    auto held = std::make_shared<int>(i);
    const std::weak_ptr<int> watch = held;
    if (i % 2) runtime.spawn([held] {});
    else runtime.spawn_blocking([held] {});
    // From here on only the task's closure can keep the value alive, so an expired pointer proves
    // that the closure was destroyed and not merely run. Odd rounds use one pool and even rounds
    // the other.
    held.reset();
    runtime.wait_idle();
    EXPECT_TRUE(watch.expired()) << i;
  }
}

}  // namespace
