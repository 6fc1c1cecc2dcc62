/*
 * Creates folders on the real disk and compares the outcome text, covering missing parents, an
 * existing folder and a file in the way.
 */
#include "commands/files/create_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "item_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcome;
using testsupport::write_file;

class CreateDir : public itemtest::ItemFolder {};

TEST_F(CreateDir, MakesTheParentsAndRefusesAFile) {
  EXPECT_EQ(outcome(commands::create_dir(at("a/b/c"), platform::host_file_system())), "ok");
  EXPECT_TRUE(fs::is_directory(at("a/b/c")));
  // a/b was made as a parent just before; asking for an existing folder is a success.
  EXPECT_EQ(outcome(commands::create_dir(at("a/b"), platform::host_file_system())), "ok");
  write_file(at("file"), "x");
  EXPECT_EQ(outcome(commands::create_dir(at("file"), platform::host_file_system())), "IO error: File exists");
  // A file as the last part gives `File exists`, but a file in a parent's place gives `Not a
  // directory`.
  EXPECT_EQ(outcome(commands::create_dir(at("file/sub"), platform::host_file_system())), "IO error: Not a directory");
}

}  // namespace
