#include <gtest/gtest.h>

#include "updater/version_order.h"

namespace {

TEST(UpdaterVersionOrder, OnlyStrictlyNewerVersionsCount) {
  struct Case {
    const char* offered;
    const char* running;
    bool newer;
  };
  const Case cases[] = {
      {"0.9.18", "0.9.17", true},
      {"0.10.0", "0.9.17", true},  // numeric, not text, order
      {"1.0.0", "0.9.17", true},
      {"v1.0.0", "0.9.17", true},   // a leading v is allowed
      {"0.9.17", "0.9.17", false},  // the same version is not an update
      {"0.9.16", "0.9.17", false},
      {"0.9.2", "0.9.17", false},
      {"1.0.0-rc.1", "1.0.0", false},  // a pre-release precedes its release
      {"1.0.0", "1.0.0-rc.1", true},
      {"1.0.0-rc.10", "1.0.0-rc.9", true},
      {"1.0.0-rc.1", "1.0.0-beta", true},
      {"1.0.0-alpha.beta", "1.0.0-alpha.1", true},  // alphanumeric after numeric
      {"1.0.0-alpha.1", "1.0.0-alpha", true},       // more identifiers follow fewer
      {"0.9.17+build.9", "0.9.17", false},          // build metadata does not order
  };
  for (const auto& c : cases) {
    auto newer = updater::is_newer(c.offered, c.running);
    ASSERT_TRUE(newer) << c.offered;
    EXPECT_EQ(newer.value(), c.newer) << c.offered << " vs " << c.running;
  }
}

TEST(UpdaterVersionOrder, UnreadableVersionsAreErrors) {
  for (const char* bad : {"", "1.0", "01.0.0", "1.0.0.0", "latest", "1.0.0-"}) {
    auto newer = updater::is_newer(bad, "0.9.17");
    ASSERT_FALSE(newer) << bad;
    EXPECT_EQ(newer.error(), std::string("invalid semantic version ") + (bad[0] == 'v' ? bad + 1 : bad));
  }
}

}  // namespace
