/*
 * Checks the registry that links a task id to the flag telling that task to stop. Registering an
 * id returns its flag, and cancelling the id sets it to true. The first tests use the process-wide
 * registry through its free functions and take its mutex before looking into the table. The
 * EarlyCancel tests use a registry of their own with a clock they move, to check cancels that
 * arrive before their task.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "services/cancel.h"
#include "commands/system/cancel_task.h"

using commands::cancel_task;
using commands::CancelRegistry;
using commands::register_cancel_flag;

// The registry is process-wide; each test uses ids of its own.

TEST(CancelRegistry, UnknownIdIsIgnored) {
  cancel_task(900001);
  auto& registry = commands::TASK_CANCEL_FLAGS();
  std::lock_guard lock(registry.mutex);
  EXPECT_EQ(registry.flags.count(900001), 0u);
}

TEST(CancelRegistry, ReRegisteringACancelledIdGivesAFreshFlag) {
  auto first = register_cancel_flag(7);
  cancel_task(7);
  EXPECT_TRUE(first->load());
  auto second = register_cancel_flag(7);
  EXPECT_TRUE(first->load()) << "the first task stays cancelled";
  EXPECT_FALSE(second->load()) << "the second one runs";
}

TEST(CancelRegistry, OnlyTheLaterOfTwoScansUnderOneIdCanBeCancelled) {
  auto older = register_cancel_flag(8);
  auto newer = register_cancel_flag(8);
  cancel_task(8);
  // The second registration takes over the id, so the older scan is out of reach and runs on.
  EXPECT_FALSE(older->load());
  EXPECT_TRUE(newer->load());
}

TEST(CancelRegistry, StaleFlagOfAFinishedScanIsDroppedAtTheNextRegistration) {
  { auto finished = register_cancel_flag(9); }
  cancel_task(9);  // sets the stale flag, held only by the registry now
  register_cancel_flag(10);
  auto& registry = commands::TASK_CANCEL_FLAGS();
  std::lock_guard lock(registry.mutex);
  // Registering 10 swept out 9, whose flag was set and no longer held by a scan.
  EXPECT_EQ(registry.flags.count(9), 0u);
  EXPECT_EQ(registry.flags.count(10), 1u);
}

TEST(CancelRegistry, UnsetFlagsOfFinishedScansStay) {
  { auto finished = register_cancel_flag(11); }
  register_cancel_flag(12);
  auto& registry = commands::TASK_CANCEL_FLAGS();
  std::lock_guard lock(registry.mutex);
  // Having no holder is not enough for the sweep: a flag that was never set is kept.
  EXPECT_EQ(registry.flags.count(11), 1u);
}

// A registry of its own, on a clock the test moves.
class EarlyCancel : public testing::Test {
 protected:
  void SetUp() override {
    // The registry reads the time through this function, so changing now_ is enough to let time
    // pass without sleeping.
    registry_.now = [this] { return now_; };
  }
  CancelRegistry registry_;
  CancelRegistry::TimePoint now_{};
};

TEST_F(EarlyCancel, ACancelThatArrivesFirstStopsTheScanThatRegistersLater) {
  registry_.cancel(21);
  EXPECT_FALSE(registry_.register_flag(22)->load()) << "an unrelated id runs";
  EXPECT_TRUE(registry_.register_flag(21)->load());
  EXPECT_FALSE(registry_.register_flag(21)->load()) << "the early cancel is used by one scan";
}

TEST_F(EarlyCancel, OnlyAnIdWithoutARunningTaskIsRemembered) {
  auto running = registry_.register_flag(40);
  { auto ended = registry_.register_flag(41); }
  // Id 40 still has a holder, so the cancel sets that flag and is used up. The holder of 41 is
  // gone, so its cancel is kept for the next scan under that id.
  registry_.cancel(40);
  registry_.cancel(41);
  EXPECT_TRUE(running->load());
  EXPECT_FALSE(registry_.register_flag(40)->load()) << "the cancel was the running task's";
  EXPECT_TRUE(registry_.register_flag(41)->load()) << "a scan starting under the id of one that ended";
}

TEST_F(EarlyCancel, ARememberedCancelExpires) {
  using namespace std::chrono_literals;
  struct Case {
    std::chrono::milliseconds later;
    bool cancelled;
  };
  // The limit is 5000 ms and is itself already too late. The clock is never set back, but each
  // round cancels anew, so the delay counts from that round's cancel.
  for (const Case& c : {Case{0ms, true}, Case{4999ms, true}, Case{5000ms, false}, Case{24h, false}}) {
    registry_.cancel(30);
    now_ += c.later;
    EXPECT_EQ(registry_.register_flag(30)->load(), c.cancelled) << c.later.count() << " ms later";
  }
}
