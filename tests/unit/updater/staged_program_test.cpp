/*
 * Exercises replacing a program file through a staged copy in the same folder. The staged object
 * is created beside the program, takes the new content in successive writes and replaces the
 * program only on install. If it is destroyed before that, its file goes with it. The tests judge
 * this by file content, permission bits and folder listings.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support/temp_home.h"
#include "updater/staged_program.h"

namespace {

namespace fs = std::filesystem;

// Sorted, because directory iteration has no fixed order.
std::vector<std::string> staged_folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(UpdaterStagedProgram, InstallReplacesTheProgramAndKeepsItsPermissions) {
  testsupport::TempDir dir;
  const auto program = dir.path() / "sorvanta";
  testsupport::write_file(program, "old");
  ::chmod(program.c_str(), 0750);
  auto staged = updater::StagedProgram::beside(program, platform::host_file_system());
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ(staged.value().path().parent_path(), dir.path());
  // Writes append: the two pieces must join to "new program".
  ASSERT_TRUE(staged.value().write("new "));
  ASSERT_TRUE(staged.value().write("program"));
  EXPECT_EQ(testsupport::read_file(program), "old");  // untouched until installed
  auto installed = staged.value().install();
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(testsupport::read_file(program), "new program");
  struct stat st {};
  ASSERT_EQ(::stat(program.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions, which must be the old program's
  // 0750.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(staged_folder_names(dir.path()), std::vector<std::string>{"sorvanta"});
}

TEST(UpdaterStagedProgram, AStagedFileNotInstalledLeavesNothingBehind) {
  testsupport::TempDir dir;
  const auto program = dir.path() / "sorvanta";
  testsupport::write_file(program, "old");
  {
    // The inner block ends this object's life without an install, which triggers the removal.
    auto staged = updater::StagedProgram::beside(program, platform::host_file_system());
    ASSERT_TRUE(staged);
    ASSERT_TRUE(staged.value().write("half a progr"));
    // Two entries prove that a staged file existed, so the later listing shows a real removal.
    EXPECT_EQ(staged_folder_names(dir.path()).size(), 2u);
  }
  EXPECT_EQ(testsupport::read_file(program), "old");
  EXPECT_EQ(staged_folder_names(dir.path()), std::vector<std::string>{"sorvanta"});
}

TEST(UpdaterStagedProgram, AMissingFolderIsAnError) {
  testsupport::TempDir dir;
  // The failure comes at creation, before anything is written.
  auto staged = updater::StagedProgram::beside(dir.path() / "gone" / "sorvanta", platform::host_file_system());
  ASSERT_FALSE(staged);
  EXPECT_NE(staged.error().find("cannot create a temporary file in"), std::string::npos);
}

}  // namespace
