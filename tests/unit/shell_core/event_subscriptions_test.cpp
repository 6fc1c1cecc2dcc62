/*
 * Checks the set of event names the page listens to. Names match whole, one unlisten undoes
 * repeated listens, and removing a name that was not there changes nothing.
 */
#include "shell_core/event_subscriptions.h"

#include <gtest/gtest.h>

namespace shell_core {
namespace {

TEST(EventSubscriptions, ForwardsOnlyListenedEvents) {
  EventSubscriptions subs;
  EXPECT_FALSE(subs.is_listened("index-progress"));
  subs.listen("index-progress");
  subs.listen("index-progress");
  EXPECT_TRUE(subs.is_listened("index-progress"));
  EXPECT_FALSE(subs.is_listened("index-progres"));
  subs.unlisten("index-progress");
  EXPECT_FALSE(subs.is_listened("index-progress"));
  subs.unlisten("never-listened");
  subs.listen("a");
  subs.clear();
  EXPECT_FALSE(subs.is_listened("a"));
}

}  // namespace
}  // namespace shell_core
