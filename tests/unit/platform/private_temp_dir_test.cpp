// A private temporary folder: made fresh and private in the temporary folder, gone with its
// owner together with everything put in it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/private_temp_dir.h"
#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Call;

TEST(PrivateTempDir, IsPrivateAndUniqueAndGoesWithEverythingInItThroughTheSeam) {
  testsupport::TempDir base("sorvanta-private-base");
  testsupport::ScopedEnv tmp("TMPDIR", base.path().c_str());
  // Declared outside the inner block so that it outlives the folders, whose removal is counted
  // through it when the block ends.
  testsupport::FaultFs files;
  fs::path kept;
  {
    auto first = files.make_private_temp_dir("sorvanta-encode");
    auto second = files.make_private_temp_dir("sorvanta-encode");
    ASSERT_TRUE(first && second);
    kept = first->path();
    EXPECT_EQ(kept.parent_path(), base.path());
    EXPECT_TRUE(kept.filename().string().starts_with("sorvanta-encode-"));
    EXPECT_NE(kept, second->path());
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: full access for the owner and
    // none for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A file inside a subfolder makes the clean-up recursive; removing an empty folder would not
    // be enough.
    testsupport::write_file(kept / "sub/db", "x");
    // Ownership passes to this object, which keeps the same path. The moved-from one must then
    // remove nothing, or the count of two removals below would become three.
    platform::PrivateTempDir moved = std::move(first).value();
    EXPECT_EQ(moved.path(), kept);
  }
  EXPECT_FALSE(fs::exists(kept));
  // Covers the second folder too, whose path was not kept.
  EXPECT_TRUE(fs::is_empty(base.path()));
  EXPECT_EQ(files.count(Call::MakeDir), 2u);
  EXPECT_EQ(files.count(Call::RemoveTree), 2u) << "each folder removed once, through the seam that made it";
}

TEST(PrivateTempDir, TheSeamCanRefuseIt) {
  testsupport::TempDir base("sorvanta-private-base");
  testsupport::ScopedEnv tmp("TMPDIR", base.path().c_str());
  testsupport::FaultFs files;
  // Makes each folder creation fail as on a full disk. The caller must get that same error back,
  // with nothing left in the base folder.
  files.fail_every(Call::MakeDir, ENOSPC);
  const auto made = files.make_private_temp_dir("sorvanta-encode");
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), std::errc::no_space_on_device);
  EXPECT_TRUE(fs::is_empty(base.path()));
}

TEST(PrivateTempDir, AnUnusableTemporaryFolderFallsBackToTmp) {
  // This folder does not exist, so the new one has to be made in /tmp instead of the call failing.
  testsupport::ScopedEnv tmp("TMPDIR", "/nonexistent-sorvanta-tmp");
  const auto made = platform::host_file_system().make_private_temp_dir("sorvanta-encode");
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_EQ(made->path().parent_path(), fs::path("/tmp"));
}

}  // namespace
