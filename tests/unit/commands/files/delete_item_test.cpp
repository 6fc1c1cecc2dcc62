/*
 * Deletes a link, a folder tree and a file in turn from one temporary folder, checking after the
 * risky steps that the tree's content is still there. The order matters: the link has to go while
 * its target exists, or following it would not be noticed.
 */
#include "commands/files/delete_item.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "item_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::write_file;

class DeleteItem : public itemtest::ItemFolder {};

TEST_F(DeleteItem, RemovesALinkNotItsTargetAndRefusesAParentRef) {
  fs::create_directories(at("tree/sub"));
  write_file(at("tree/sub/f.txt"), "f");
  fs::create_directory_symlink(at("tree"), at("link"));
  write_file(at("plain"), "p");

  // A path without a last name would delete a folder it does not name.
  EXPECT_EQ(outcome(commands::delete_item(at("tree/sub/.."), platform::host_file_system())), "invalid path");
  EXPECT_EQ(read_file(at("tree/sub/f.txt")), "f");
  EXPECT_EQ(outcome(commands::delete_item(at("link"), platform::host_file_system())), "ok");
  // symlink_status looks at the link itself; a plain exists would follow it and miss one left
  // dangling.
  EXPECT_FALSE(fs::exists(fs::symlink_status(at("link"))));
  EXPECT_EQ(read_file(at("tree/sub/f.txt")), "f");
  // A folder that is not empty goes together with its contents.
  EXPECT_EQ(outcome(commands::delete_item(at("tree"), platform::host_file_system())), "ok");
  EXPECT_EQ(outcome(commands::delete_item(at("plain"), platform::host_file_system())), "ok");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
  // Deleting what is already gone is an error, not a silent success.
  EXPECT_EQ(outcome(commands::delete_item(at("plain"), platform::host_file_system())),
            "IO error: No such file or directory");
}

}  // namespace
