// The platform's rename that never replaces, in both its forms, and the exclusive file copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

using RenameFn = std::function<std::error_code(const fs::path&, const fs::path&)>;

// One implementation under test. The name ends up as the suffix of the test names, so it must be
// unique and hold just letters, digits and underscores, as GoogleTest demands.
struct RenameForm {
  const char* name;
  RenameFn rename;
};

class NoReplaceRename : public testing::TestWithParam<RenameForm> {
 protected:
  // Inside the fixture this member hides the C library's global rename, so an unqualified call in
  // a test body reaches the form being tested.
  std::error_code rename(const fs::path& from, const fs::path& to) { return GetParam().rename(from, to); }
  TempDir dir_;
  fs::path at(const char* name) const { return dir_.path() / name; }
};

TEST_P(NoReplaceRename, MovesFilesFoldersAndLinksThemselves) {
  write_file(at("a.txt"), "alpha");
  fs::create_directories(at("folder/inner"));
  write_file(at("folder/inner/x"), "x");
  // The link stores the relative text "folder". Once that folder has moved, the link points at
  // nothing, which is why the checks below read the link itself and don't ask whether its target
  // exists.
  fs::create_symlink("folder", at("link"));

  EXPECT_FALSE(rename(at("a.txt"), at("b.txt")));
  EXPECT_FALSE(rename(at("folder"), at("moved")));
  EXPECT_FALSE(rename(at("link"), at("link2")));

  EXPECT_FALSE(fs::exists(at("a.txt")));
  EXPECT_EQ(read_file(at("b.txt")), "alpha");
  EXPECT_EQ(read_file(at("moved/inner/x")), "x");
  EXPECT_TRUE(fs::is_symlink(at("link2")));
  EXPECT_EQ(fs::read_symlink(at("link2")), "folder");
}

TEST_P(NoReplaceRename, NeverReplacesWhatIsThere) {
  write_file(at("a.txt"), "alpha");
  write_file(at("b.txt"), "beta");
  fs::create_directory(at("empty"));
  fs::create_directory(at("dir"));
  // A check for existence that follows links would take this name for free, since "nowhere" is not
  // there.
  fs::create_symlink("nowhere", at("dangling"));

  struct Case {
    const char* from;
    const char* to;
  };
  // A plain POSIX rename would succeed for the first three pairs, replacing the file, the dangling
  // link and the empty folder. The last two mix a file with a folder, for which it has other
  // errors; here they must answer file_exists too.
  for (const Case& c : {Case{"a.txt", "b.txt"}, Case{"a.txt", "dangling"}, Case{"dir", "empty"}, Case{"dir", "b.txt"},
                        Case{"a.txt", "empty"}}) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(rename(at(c.from), at(c.to)), std::errc::file_exists);
  }
  EXPECT_EQ(read_file(at("a.txt")), "alpha");
  EXPECT_EQ(read_file(at("b.txt")), "beta");
  EXPECT_TRUE(fs::is_directory(at("dir")));
  EXPECT_TRUE(fs::is_empty(at("empty")));
  EXPECT_EQ(fs::read_symlink(at("dangling")), "nowhere");
}

TEST_P(NoReplaceRename, FailuresLeaveNothingBehind) {
  EXPECT_EQ(rename(at("missing"), at("target")), std::errc::no_such_file_or_directory);
  // symlink_status does not follow links, so even a dangling link left at the target would be
  // noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(at("target"))));

  fs::create_directories(at("a/b"));
  // A folder cannot move into its own subtree: a to a/b/a would cut the tree loose from its
  // parent.
  EXPECT_EQ(rename(at("a"), at("a/b/a")), std::errc::invalid_argument);
  EXPECT_TRUE(fs::is_directory(at("a/b")));
  EXPECT_FALSE(fs::exists(at("a/b/a")));
}

// Runs each test above once per form, for example as
// Forms/NoReplaceRename.NeverReplacesWhatIsThere/fallback. The lambda is needed because the first
// form is a member function of the host file system.
INSTANTIATE_TEST_SUITE_P(Forms, NoReplaceRename,
                         testing::Values(RenameForm{"renameat2",
                                                    [](const fs::path& f, const fs::path& t) {
                                                      return platform::host_file_system().rename_no_replace(f, t);
                                                    }},
                                         RenameForm{"fallback", platform::rename_no_replace_fallback}),
                         [](const auto& info) { return std::string(info.param.name); });

class ExclusiveCopy : public testing::Test {
 protected:
  TempDir dir_;
  fs::path at(const char* name) const { return dir_.path() / name; }
  platform::FileSystem& files_ = platform::host_file_system();
};

TEST_F(ExclusiveCopy, CopiesContentsAndPermissionBits) {
  // 3 MiB plus 17 bytes, 3145745 in total, so a copy working in power-of-two blocks ends on a
  // partial one. The pattern repeats after 251 bytes, which does not divide such blocks, so a
  // swapped or repeated block changes the contents.
  std::string big(3 * (1 << 20) + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) % 251);
  write_file(at("big"), big);
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so the bits have
  // to come from the source.
  fs::permissions(at("big"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASSERT_FALSE(files_.copy_file_new(at("big"), at("copy")));
  EXPECT_EQ(read_file(at("copy")), big);
  EXPECT_EQ(fs::status(at("copy")).permissions(), fs::status(at("big")).permissions());
}

TEST_F(ExclusiveCopy, RefusesExistingTargetsFoldersAndSpecialFiles) {
  write_file(at("a"), "alpha");
  write_file(at("b"), "beta");
  fs::create_directory(at("dir"));
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);

  EXPECT_EQ(files_.copy_file_new(at("a"), at("b")), std::errc::file_exists);
  // Copying a file onto itself must be refused before the target is opened for truncation; the
  // later read of "a" shows that its contents survived.
  EXPECT_EQ(files_.copy_file_new(at("a"), at("a")), std::errc::file_exists);
  EXPECT_EQ(files_.copy_file_new(at("dir"), at("dir2")), std::errc::is_a_directory);
  const auto fifo = files_.copy_file_new(at("fifo"), at("fifo2"));  // must not wait for a writer
  EXPECT_EQ(fifo, platform::FsErrc::not_regular_file);
  EXPECT_EQ(fifo.message(), "not a regular file");

  EXPECT_EQ(read_file(at("a")), "alpha");
  EXPECT_EQ(read_file(at("b")), "beta");
  EXPECT_FALSE(fs::exists(at("dir2")));
  EXPECT_FALSE(fs::exists(at("fifo2")));
}

TEST_F(ExclusiveCopy, RemoveTreeTakesLinksThemselvesAndReportsMissingPaths) {
  fs::create_directories(at("real/sub"));
  write_file(at("real/sub/f"), "f");
  fs::create_directory_symlink(at("real"), at("link"));

  EXPECT_FALSE(files_.remove_tree(at("link")));
  EXPECT_TRUE(fs::exists(at("real/sub/f")));
  EXPECT_FALSE(files_.remove_tree(at("real")));
  EXPECT_FALSE(fs::exists(at("real")));
  // Unlike std::filesystem::remove_all, which treats a missing path as success, this reports it.
  EXPECT_EQ(files_.remove_tree(at("real")), std::errc::no_such_file_or_directory);
}

}  // namespace
