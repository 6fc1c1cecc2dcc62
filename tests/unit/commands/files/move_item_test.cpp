/*
 * Pins how move_item differs from move_entries: it moves one item under its own name, answers an
 * error where that name is taken instead of numbering it, and does not fall back to copying when
 * the target is on another file system. The fixture supplies the temp folder and at().
 */
#include "commands/files/move_item.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "item_folder.h"
#include "support/other_device.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::write_file;

class MoveItem : public itemtest::ItemFolder {};

TEST_F(MoveItem, MovesIntoTheFolderAndNeverReplaces) {
  write_file(at("a.txt"), "alpha");
  write_file(at("dest/a2.txt"), "other");
  fs::create_directories(at("dest"));

  auto moved = commands::move_item(at("a.txt"), at("dest"), platform::host_file_system());
  ASSERT_TRUE(moved) << moved.error().to_string();
  EXPECT_EQ(moved.value(), at("dest/a.txt"));
  EXPECT_EQ(read_file(at("dest/a.txt")), "alpha");

  // The item already sits at dest/a.txt, so the taken name is its own: a success with the path
  // unchanged, not File exists.
  auto in_place = commands::move_item(at("dest/a.txt"), at("dest"), platform::host_file_system());
  ASSERT_TRUE(in_place);
  EXPECT_EQ(in_place.value(), at("dest/a.txt"));

  write_file(at("a.txt"), "new alpha");
  EXPECT_EQ(outcome(commands::move_item(at("a.txt"), at("dest"), platform::host_file_system())),
            "IO error: File exists");
  EXPECT_EQ(read_file(at("a.txt")), "new alpha");
  EXPECT_EQ(read_file(at("dest/a.txt")), "alpha");
}

TEST_F(MoveItem, ToAnotherFileSystemFailsAndKeepsTheFile) {
  const auto far = testsupport::temp_dir_on_other_device(dir_.path());
  if (!far) GTEST_SKIP() << "no second file system at /dev/shm";
  const fs::path target_dir = far->path();
  write_file(at("a.txt"), "alpha");

  // A failed move must leave neither side half done: the source keeps its text and no a.txt
  // appears in the target.
  EXPECT_EQ(outcome(commands::move_item(at("a.txt"), target_dir.string(), platform::host_file_system())),
            "IO error: Invalid cross-device link");
  EXPECT_EQ(read_file(at("a.txt")), "alpha");
  EXPECT_FALSE(fs::exists(target_dir / "a.txt"));
}

}  // namespace
