/*
 * Checks how the resource folder is derived from the program's folder: lib/sorvanta beside it when
 * that is a folder, otherwise the program's own folder.
 */
#include "platform/executable.h"

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

TEST(ResourceDir, AnInstallKeepsItInLibBesideBinElseTheProgramsFolder) {
  testsupport::TempDir build;
  fs::create_directories(build.path() / "bin");
  EXPECT_EQ(platform::resource_dir_for(build.path()), build.path());

  testsupport::TempDir prefix;
  fs::create_directories(prefix.path() / "bin");
  fs::create_directories(prefix.path() / "lib" / "sorvanta" / "bin");
  EXPECT_EQ(platform::resource_dir_for(prefix.path() / "bin"), prefix.path() / "lib" / "sorvanta");

  testsupport::TempDir odd;
  // Here lib/sorvanta exists but is a regular file, so checking for existence alone would not be
  // enough to choose it.
  testsupport::write_file(odd.path() / "lib" / "sorvanta", "not a folder");
  EXPECT_EQ(platform::resource_dir_for(odd.path() / "bin"), odd.path() / "bin");
}

TEST(ResourceDir, TheTestProgramsBuildFolderHoldsTheHelpers) {
  const auto dir = platform::resource_dir();
  ASSERT_TRUE(dir);
  EXPECT_EQ(*dir, platform::executable_dir());
}

}  // namespace
