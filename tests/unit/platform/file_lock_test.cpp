// The advisory lock across processes: held while its holder lives, never through a link, and
// never waited for beyond its deadline.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/regular_file.h"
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
    auto held = platform::hold_file_lock(path, platform::lock_deadline());
    ASSERT_TRUE(held) << held.error().message();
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
  auto refused = platform::hold_file_lock(missing, platform::lock_deadline());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), std::errc::no_such_file_or_directory);
}

TEST(FileLock, AFifoOrAFolderAsTheLockFileIsRefusedWithoutWaiting) {
  testsupport::TempDir dir;
  const fs::path fifo = dir.path() / "tags.json.lock", folder = dir.path() / "journal.json.lock";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  struct Case {
    fs::path path;
    std::error_code expected;
  };
  const Case cases[] = {{fifo, make_error_code(platform::FsErrc::not_regular_file)},
                        {folder, std::make_error_code(std::errc::is_a_directory)}};
  for (const auto& c : cases) {
    auto held = platform::lock_file(c.path);  // a FIFO without a writer would block a plain open
    ASSERT_FALSE(held) << c.path;
    EXPECT_EQ(held.error(), c.expected) << c.path;
  }
}

TEST(FileLock, ALockHeldElsewhereIsBusyOnceTheDeadlineHasPassed) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "roots.json.lock";
  const int other = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  auto busy = platform::lock_file(path, platform::LockClock::now());
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), std::errc::operation_would_block);
  ::close(other);
  EXPECT_TRUE(platform::lock_file(path, platform::LockClock::now())) << "free again";
}

}  // namespace
