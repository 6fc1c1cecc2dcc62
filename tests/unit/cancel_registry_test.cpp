/*
 * Checks the registry that keeps one shared cancel flag per task id: registering hands out a fresh
 * flag in place of an earlier one, cancel_task sets the flag now stored, and each registration
 * clears out flags that are set and no longer held elsewhere.
 */
#include <gtest/gtest.h>

#include "commands/shared/cancel.h"

using commands::cancel_task;
using commands::register_cancel_flag;

// The registry is process-wide; each test uses ids of its own.

TEST(CancelRegistry, UnknownIdIsIgnored) {
  cancel_task(900001);
  auto& registry = commands::TASK_CANCEL_FLAGS();
  std::lock_guard lock(registry.mutex);
  // Cancelling must not create an entry for an unknown id.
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
  // The second registration took over id 8, so cancel_task no longer reaches this flag.
  EXPECT_FALSE(older->load());
  EXPECT_TRUE(newer->load());
}

TEST(CancelRegistry, StaleFlagOfAFinishedScanIsDroppedAtTheNextRegistration) {
  { auto finished = register_cancel_flag(9); }
  cancel_task(9);  // sets the stale flag, held only by the registry now
  register_cancel_flag(10);
  auto& registry = commands::TASK_CANCEL_FLAGS();
  std::lock_guard lock(registry.mutex);
  EXPECT_EQ(registry.flags.count(9), 0u);
  EXPECT_EQ(registry.flags.count(10), 1u);
}

TEST(CancelRegistry, UnsetFlagsOfFinishedScansStay) {
  { auto finished = register_cancel_flag(11); }
  register_cancel_flag(12);
  auto& registry = commands::TASK_CANCEL_FLAGS();
  std::lock_guard lock(registry.mutex);
  // Flag 11 is unheld but was never set, so registering 12 leaves it.
  EXPECT_EQ(registry.flags.count(11), 1u);
}
