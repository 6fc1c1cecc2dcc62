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
  EXPECT_EQ(outcome(commands::create_dir(at("a/b/c"))), "ok");
  EXPECT_TRUE(fs::is_directory(at("a/b/c")));
  EXPECT_EQ(outcome(commands::create_dir(at("a/b"))), "ok");
  write_file(at("file"), "x");
  EXPECT_EQ(outcome(commands::create_dir(at("file"))), "IO error: File exists");
  EXPECT_EQ(outcome(commands::create_dir(at("file/sub"))), "IO error: Not a directory");
}

}  // namespace
