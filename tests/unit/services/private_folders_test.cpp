// Folders of this user alone in a folder everyone shares: made private, and refused when another
// user could have planted them.
#include "services/private_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// chown accepts a numeric id that has no account, so no such user needs to exist.
constexpr uid_t kOtherUser = 4242;

// Uses lstat, so a link reports its own mode and not its target's. The mask keeps the permission
// and special bits; a missing path gives 0, which cannot match 0700.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(PrivateFolders, MissingFoldersAreMadeForThisUserAlone) {
  testsupport::TempDir shared;
  const fs::path folder = shared.path() / ".sorvanta" / "tags";
  // The second round finds both folders present and must accept them with their modes unchanged.
  for (int round = 0; round < 2; ++round) {  // made, then taken as they are
    auto made = commands::make_private_folders(shared.path(), folder, platform::host_file_system());
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(mode_of(shared.path() / ".sorvanta"), 0700u);
    EXPECT_EQ(mode_of(folder), 0700u);
  }
}

TEST(PrivateFolders, FoldersSomeoneElseCouldHavePlantedAreRefused) {
  // Only the cases with another owner need root, but the skip covers the whole table.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  struct Case {
    const char* what;
    std::function<void(const fs::path& shared)> plant;
    const char* refused;  // the folder refused, below the shared one
    const char* reason;
  };
  const Case cases[] = {
      {"the top folder owned by another user",
       [](const fs::path& shared) {
         fs::create_directory(shared / ".sorvanta");
         ASSERT_EQ(::chown((shared / ".sorvanta").c_str(), kOtherUser, kOtherUser), 0);
       },
       ".sorvanta", "owned by another user"},
      {"the inner folder owned by another user",
       [](const fs::path& shared) {
         // The top folder belongs to the running user and passes, so the refusal must come from
         // checking the inner folder too.
         fs::create_directories(shared / ".sorvanta/tags");
         ASSERT_EQ(::chown((shared / ".sorvanta/tags").c_str(), kOtherUser, kOtherUser), 0);
       },
       ".sorvanta/tags", "owned by another user"},
      {"a link to a folder of ours",
       [](const fs::path& shared) {
         // The link's target has the right owner, so a check that followed the link would accept
         // it.
         fs::create_directory(shared / "mine");
         fs::create_directory_symlink(shared / "mine", shared / ".sorvanta");
       },
       ".sorvanta", "a link or not a folder"},
      {"a file", [](const fs::path& shared) { testsupport::write_file(shared / ".sorvanta", "x"); }, ".sorvanta",
       "a link or not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir shared;
    c.plant(shared.path());
    auto made = commands::make_private_folders(shared.path(), shared.path() / ".sorvanta/tags",
                                               platform::host_file_system());
    ASSERT_FALSE(made);
    // The message names the folder that failed, which may be the top one although the inner one
    // was asked for.
    EXPECT_EQ(made.error(), (shared.path() / c.refused).string() + " is not a private folder: " + c.reason);
    // Matters in the link case: following ".sorvanta" would have made "tags" inside "mine".
    EXPECT_FALSE(fs::exists(shared.path() / "mine/tags")) << "nothing made through the link";
  }
}

}  // namespace
