/*
 * Checks that rename_item gives an item a new name within its folder and answers the new full
 * path. One file goes through three renames in a row: to a free name, to the name it already has,
 * which succeeds and changes nothing, and to a name in use, which fails and leaves both files with
 * their text.
 */
#include "commands/files/rename_item.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "item_folder.h"

namespace {

using testsupport::outcome;
using testsupport::read_file;
using testsupport::write_file;

class RenameItem : public itemtest::ItemFolder {};

TEST_F(RenameItem, RenamesInPlaceAndNeverReplaces) {
  write_file(at("a.txt"), "alpha");
  write_file(at("c.txt"), "gamma");

  auto renamed = commands::rename_item(at("a.txt"), "b.txt", platform::host_file_system());
  ASSERT_TRUE(renamed) << renamed.error().to_string();
  EXPECT_EQ(renamed.value(), at("b.txt"));
  EXPECT_EQ(read_file(at("b.txt")), "alpha");

  auto same = commands::rename_item(at("b.txt"), "b.txt", platform::host_file_system());
  ASSERT_TRUE(same);
  EXPECT_EQ(same.value(), at("b.txt"));
  EXPECT_EQ(read_file(at("b.txt")), "alpha");

  EXPECT_EQ(outcome(commands::rename_item(at("b.txt"), "c.txt", platform::host_file_system())),
            "IO error: File exists");
  EXPECT_EQ(read_file(at("b.txt")), "alpha");
  EXPECT_EQ(read_file(at("c.txt")), "gamma");
}

}  // namespace
