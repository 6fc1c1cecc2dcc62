/*
 * Finds the running program's own file and checks that starting a program that cannot run returns
 * an error text to the caller. A successful exec would replace the test process, so just the
 * failing cases can be tried here.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/reexec.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

TEST(Reexec, TheOwnProgramIsTheRunningTestProgramsFile) {
  const fs::path own = platform::own_program_path();
  ASSERT_FALSE(own.empty());
  EXPECT_TRUE(own.is_absolute());
  EXPECT_TRUE(fs::is_regular_file(own));
  // Ties the test to the name of the test binary; renaming that target means changing this too.
  EXPECT_EQ(own.filename(), "sorvanta_tests");
}

TEST(Reexec, AProgramThatCannotRunIsAnErrorNotAnExit) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.path() / "not-executable", "data");
  const std::pair<fs::path, const char*> cases[] = {
      {dir.path() / "missing", "No such file or directory"},
      {dir.path() / "not-executable", "Permission denied"},
  };
  for (const auto& [program, text] : cases) {
    auto ran = platform::reexec_program(program, {"sorvanta"});
    ASSERT_FALSE(ran) << program;
    EXPECT_EQ(ran.error(), text) << program;
  }
}

}  // namespace
