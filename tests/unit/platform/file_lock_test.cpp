// The advisory lock across processes: held while its holder lives, never through a link.
#include "platform/file_lock.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/lock_probe.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::lock_held_elsewhere;

TEST(FileLock, HeldWhileItsHolderLives) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "tags.json.lock";
  {
    auto held = platform::lock_file(path);
    ASSERT_TRUE(held) << held.error().message();
    EXPECT_TRUE(lock_held_elsewhere(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(lock_held_elsewhere(path));
  {
    auto held = platform::hold_file_lock(path);
    ASSERT_TRUE(held) << held.error();
    EXPECT_TRUE(lock_held_elsewhere(path)) << "an existing lock file is taken as it is";
  }
  EXPECT_FALSE(lock_held_elsewhere(path));
}

TEST(FileLock, RefusedWhereTheNameIsALinkOrTheFolderIsMissing) {
  testsupport::TempDir dir;
  const fs::path link = dir.path() / "roots.json.lock", target = dir.path() / "elsewhere";
  fs::create_symlink(target, link);
  auto through_link = platform::lock_file(link);
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error(), std::errc::too_many_symbolic_link_levels);
  EXPECT_FALSE(fs::exists(target));

  const fs::path missing = dir.path() / "missing" / "journal.json.lock";
  auto refused = platform::hold_file_lock(missing);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "cannot lock " + missing.string() + ": No such file or directory");
}

}  // namespace
