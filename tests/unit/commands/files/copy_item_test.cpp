#include "commands/files/copy_item.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "item_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::write_file;

class CopyItem : public itemtest::ItemFolder {};

TEST_F(CopyItem, OfFiles) {
  write_file(at("a.txt"), "alpha");
  fs::permissions(at("a.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_directories(at("dest"));
  fs::create_symlink(at("a.txt"), at("link.txt"));

  auto copied = commands::copy_item(at("a.txt"), at("dest"), platform::host_file_system());
  ASSERT_TRUE(copied) << copied.error().to_string();
  EXPECT_EQ(copied.value(), at("dest/a.txt"));
  EXPECT_EQ(read_file(at("dest/a.txt")), "alpha");
  EXPECT_EQ(fs::status(at("dest/a.txt")).permissions(), fs::status(at("a.txt")).permissions());

  // Into the source's own folder: the source is never truncated, the copy takes a free name.
  auto beside = commands::copy_item(at("a.txt"), dir_.path().string(), platform::host_file_system());
  ASSERT_TRUE(beside) << beside.error().to_string();
  EXPECT_EQ(beside.value(), at("a.txt (1)"));
  EXPECT_EQ(read_file(at("a.txt")), "alpha");
  EXPECT_EQ(read_file(at("a.txt (1)")), "alpha");

  // A taken name in the destination is left as it was.
  write_file(at("b.txt"), "new");
  write_file(at("dest/b.txt"), "old");
  auto again = commands::copy_item(at("b.txt"), at("dest"), platform::host_file_system());
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value(), at("dest/b.txt (1)"));
  EXPECT_EQ(read_file(at("dest/b.txt")), "old");

  // A link is followed: the copy holds the contents.
  auto through_link = commands::copy_item(at("link.txt"), at("dest"), platform::host_file_system());
  ASSERT_TRUE(through_link);
  EXPECT_FALSE(fs::is_symlink(at("dest/link.txt")));
  EXPECT_EQ(read_file(at("dest/link.txt")), "alpha");
}

TEST_F(CopyItem, OfFolders) {
  write_file(at("src/sub/f.txt"), "f");
  fs::create_directories(at("dest/src"));

  auto copied = commands::copy_item(at("src"), at("dest"), platform::host_file_system());
  ASSERT_TRUE(copied) << copied.error().to_string();
  EXPECT_EQ(copied.value(), at("dest/src (1)"));
  EXPECT_EQ(read_file(at("dest/src (1)/sub/f.txt")), "f");
  EXPECT_TRUE(fs::is_empty(at("dest/src")));

  for (const char* into : {"src", "src/sub"}) {
    SCOPED_TRACE(into);
    EXPECT_EQ(outcome(commands::copy_item(at("src"), at(into), platform::host_file_system())),
              "Cannot copy a folder into itself: " + at("src"));
  }
  EXPECT_FALSE(fs::exists(at("src/src")));
  EXPECT_FALSE(fs::exists(at("src/sub/src")));
}

}  // namespace
