/*
 * Checks that a SerialLane on top of a Runtime runs posted work one piece at a time and in order,
 * and carries on after a piece that throws.
 */
#include "runtime/serial_lane.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(SerialLane, RunsItsWorkOneAtATimeInTheOrderPostedOffThePostingThread) {
  // Both pools have room for more than one thread, so order and lack of overlap must come from the
  // lane.
  runtime::Runtime runtime(2, 8);
  runtime::SerialLane lane(runtime);
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> running = 0;
  bool overlapped = false;
  bool on_poster = false;
  const auto poster = std::this_thread::get_id();
  for (int n = 0; n < 300; ++n) {
    lane.post([&, n] {
      // A count above 1 means that another piece started before this one ended.
      if (++running > 1) overlapped = true;
      if (std::this_thread::get_id() == poster) on_poster = true;
      {
        std::lock_guard lock(mutex);
        order.push_back(n);
      }
      --running;
    });
  }
  runtime.wait_idle();  // waits for the lane's queue too
  std::vector<int> expected(300);
  for (int n = 0; n < 300; ++n) expected[n] = n;
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(on_poster);
}

TEST(SerialLane, WorkThatThrowsDoesNotStopTheLane) {
  runtime::Runtime runtime(1, 2);
  runtime::SerialLane lane(runtime);
  std::atomic<int> ran = 0;
  lane.post([] { throw std::runtime_error("boom"); });
  lane.post([&] { ++ran; });
  runtime.wait_idle();
  EXPECT_EQ(ran, 1);
}

}  // namespace
