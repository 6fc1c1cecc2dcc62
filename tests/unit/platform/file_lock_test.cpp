// The advisory lock across processes: held while its holder lives, never through a link, and
// never waited for beyond its deadline.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/file_ops.h"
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
    auto held = platform::host_file_system().lock_file(path, platform::lock_deadline());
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
  auto refused = platform::host_file_system().lock_file(missing, platform::lock_deadline());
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

// Waits until a wait for `path` is queued in the kernel or `done` is set: whether one was.
bool waiter_queued(const fs::path& path, const std::atomic<bool>& done) {
  while (!done) {
    if (testsupport::lock_waiters(path) > 0) return true;
    std::this_thread::yield();
  }
  return false;
}

// A peer that lets go of the lock hands it to the one queued for it, rather than to whoever
// polls first: the wait sits in the kernel's queue until the holder lets go.
TEST(FileLock, AWaitQueuesInTheKernelAndTakesTheLockWhenItIsLetGo) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "tags.json.lock";
  auto other = std::make_unique<testsupport::HeldElsewhere>(path);
  ASSERT_TRUE(other->held());
  std::atomic<bool> done{false};
  std::error_code waited;
  std::thread waiter([&] {
    auto held = platform::lock_file(path, platform::LockClock::now() + std::chrono::minutes(1));
    if (!held) waited = held.error();
    done = true;
  });
  const bool queued = waiter_queued(path, done);
  other.reset();
  waiter.join();
  EXPECT_TRUE(queued) << "the wait is queued in the kernel";
  EXPECT_FALSE(waited) << waited.message();
  EXPECT_FALSE(lock_held_elsewhere(path)) << "its holder has let go";
}

// Whether another process can take the lock of `path` (waiting for it, killed after 30 s).
// The lock of `path` held elsewhere as soon as nobody holds it (within 30 s).
std::unique_ptr<testsupport::HeldElsewhere> held_once_free(const fs::path& path) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto held = std::make_unique<testsupport::HeldElsewhere>(path);
  while (!held->held() && std::chrono::steady_clock::now() < end) {
    held.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    held = std::make_unique<testsupport::HeldElsewhere>(path);
  }
  return held;
}

bool another_process_takes(const fs::path& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(30);
    ::close_range(3, ~0U, 0);  // no copy of this process's lock files
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::_exit(fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A wait given up at its deadline leaves its queued request behind; when the lock comes to it,
// it lets go at once, and the next wait for the same file takes that request over instead of
// queuing another.
TEST(FileLock, AWaitGivenUpAtItsDeadlineLeavesNoLockBehind) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "journal.json.lock";
  auto other = std::make_unique<testsupport::HeldElsewhere>(path);
  ASSERT_TRUE(other->held());
  auto busy = platform::lock_file(path, platform::LockClock::now() + std::chrono::milliseconds(20));
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), std::errc::operation_would_block);

  std::atomic<bool> done{false};
  bool taken = false;
  std::thread again([&] {
    taken = static_cast<bool>(platform::lock_file(path, platform::LockClock::now() + std::chrono::minutes(1)));
    done = true;
  });
  const bool queued = waiter_queued(path, done);
  const int waiters = testsupport::lock_waiters(path);
  other.reset();
  again.join();
  EXPECT_TRUE(queued) << "the wait is queued in the kernel";
  EXPECT_EQ(waiters, 1) << "the request given up is taken over";
  EXPECT_TRUE(taken);

  // When the wait above took the lock before the request given up was handed it, that request
  // holds the lock for a moment once it comes to it, then lets go: take it once it is free.
  other = held_once_free(path);
  ASSERT_TRUE(other->held());
  ASSERT_FALSE(platform::lock_file(path, platform::LockClock::now() + std::chrono::milliseconds(20)));
  other.reset();
  EXPECT_TRUE(another_process_takes(path)) << "the request given up has let go";
}

}  // namespace
