// A copied file appears under its name only when it is complete, and holes stay holes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "support/other_device.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
  return out;
}

// The inotify events that name `name` in `folder` while `action` runs.
template <class Action>
std::vector<std::uint32_t> events_on(const fs::path& folder, const std::string& name, Action action) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_GE(::inotify_add_watch(fd, folder.c_str(), IN_ALL_EVENTS), 0);
  action();
  std::vector<std::uint32_t> masks;
  alignas(inotify_event) char buffer[64 * 1024];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->len > 0 && name == event->name) masks.push_back(event->mask);
      p += sizeof(inotify_event) + event->len;
    }
  }
  ::close(fd);
  return masks;
}

class SafeCopy : public testing::Test {
 protected:
  TempDir dir_;
  fs::path at(const std::string& name) const { return dir_.path() / name; }
  platform::FileSystem& files_ = platform::host_file_system();
};

TEST_F(SafeCopy, TheNameAppearsOnlyOnceTheCopyIsCompleteWithItsMode) {
  write_file(at("src/data"), std::string(3 << 20, 'd'));
  fs::permissions(at("src/data"), fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(at("dest"));

  const auto masks = events_on(at("dest"), "data",
                               [&] { EXPECT_FALSE(files_.copy_file_new(at("src/data"), at("dest/data"))); });
  // Never opened, written or changed under its final name: it arrives whole.
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_TRUE(masks[0] & (IN_MOVED_TO | IN_CREATE)) << masks[0];
  EXPECT_EQ(read_file(at("dest/data")), read_file(at("src/data")));
  EXPECT_EQ(fs::status(at("dest/data")).permissions(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(names_in(at("dest")), std::vector<std::string>{"data"});
}

TEST_F(SafeCopy, ATakenNameLeavesNoTemporaryFileBehind) {
  write_file(at("a"), "alpha");
  write_file(at("dest/a"), "kept");
  EXPECT_EQ(files_.copy_file_new(at("a"), at("dest/a")), std::errc::file_exists);
  EXPECT_EQ(read_file(at("dest/a")), "kept");
  EXPECT_EQ(names_in(at("dest")), std::vector<std::string>{"a"});
}

// A file of `size` bytes with a few bytes of data at `offsets`, holes elsewhere.
void make_sparse(const fs::path& path, off_t size, const std::vector<off_t>& offsets) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  for (const off_t at : offsets) ASSERT_EQ(::pwrite(fd, "data", 4, at), 4);
  ::close(fd);
}

off_t allocated(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_blocks * 512;
}

TEST_F(SafeCopy, SparseFilesStaySparseOnThisAndAnotherFileSystem) {
  constexpr off_t kSize = off_t{64} << 20;
  make_sparse(at("sparse"), kSize, {0, 20 << 20, kSize - 4});
  if (allocated(at("sparse")) > (off_t{4} << 20)) GTEST_SKIP() << "this file system does not keep holes";
  const auto far = testsupport::temp_dir_on_other_device(dir_.path());
  std::vector<fs::path> targets{at("copy")};
  if (far) targets.push_back(far->path() / "copy");
  for (const auto& target : targets) {
    SCOPED_TRACE(target);
    ASSERT_FALSE(files_.copy_file_new(at("sparse"), target));
    EXPECT_EQ(fs::file_size(target), static_cast<std::uintmax_t>(kSize));
    EXPECT_LT(allocated(target), off_t{8} << 20);
    EXPECT_EQ(read_file(target), read_file(at("sparse")));
  }
  // Ending in a hole keeps the full size.
  make_sparse(at("tail"), kSize, {0});
  ASSERT_FALSE(files_.copy_file_new(at("tail"), at("tail copy")));
  EXPECT_EQ(fs::file_size(at("tail copy")), static_cast<std::uintmax_t>(kSize));
  EXPECT_LT(allocated(at("tail copy")), off_t{8} << 20);
}

// A folder its writer may write into but not list (a drop box): the copy arrives all the same,
// as the copy's temporary needs no listing there. Run as another user when the test is root.
TEST_F(SafeCopy, AFolderThatCanBeWrittenButNotListedTakesTheCopy) {
  write_file(at("a"), "alpha");
  fs::create_directory(at("drop"));
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(at("a").c_str(), 0644), 0);
    ASSERT_EQ(::chown(at("drop").c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(at("drop").c_str(), 0300), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
    if (::opendir(at("drop").c_str()) != nullptr) _exit(3);  // the folder must not be listable
    _exit(platform::host_file_system().copy_file_new(at("a"), at("drop/a")) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(::chmod(at("drop").c_str(), 0700), 0);
  EXPECT_EQ(read_file(at("drop/a")), "alpha");
  EXPECT_EQ(names_in(at("drop")), std::vector<std::string>{"a"});
}

}  // namespace
