#include "runtime/runtime.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::size_t thread_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(Runtime, StartsEachPoolOnItsFirstTask) {
  const std::size_t before = thread_count();
  runtime::Runtime runtime(3, 5);
  EXPECT_EQ(thread_count(), before) << "no thread before the first task";

  std::atomic<int> ran = 0;
  runtime.spawn([&] { ++ran; });
  runtime.wait_idle();
  EXPECT_EQ(thread_count(), before + 3) << "the worker pool alone";

  runtime.spawn_blocking([&] { ++ran; });
  runtime.wait_idle();
  EXPECT_EQ(thread_count(), before + 3 + 5);
  EXPECT_EQ(ran, 2);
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
    held.reset();
    runtime.wait_idle();
    EXPECT_TRUE(watch.expired()) << i;
  }
}

}  // namespace
