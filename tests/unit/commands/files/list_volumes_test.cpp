/*
 * Checks the volume list that results from joining two sources, the rows of df and the system's
 * mount table. Two tests ask the host itself; the other two put a FaultFs in its place, which can
 * answer with canned df output or a canned table and records the child processes it ran. Between
 * them they pin what happens when both sources answer, when the table cannot be read and when df
 * hangs.
 */
#include "commands/files/list_volumes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/mounts.h"
#include "platform/names.h"
#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

TEST(ListVolumes, ThisMachineHasItsRootVolume) {
  const auto volumes = commands::list_volumes(platform::host_file_system());
  const auto root = std::find_if(volumes.begin(), volumes.end(), [](const auto& v) { return v.mount_point == "/"; });
  ASSERT_NE(root, volumes.end());
  EXPECT_EQ(root->name, platform::kHost.root_volume_name);
  EXPECT_EQ(root->volume_type, "fixed");
  EXPECT_GT(root->total, 0u);
  const auto json = common::Json(*root);
  std::vector<std::string> keys;
  for (const auto& [k, v] : json.items()) keys.push_back(k);
  // The order counts as well as the set: it is not alphabetical, so Json has to keep members in
  // the order they were added.
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "label", "mount_point", "total", "used", "available",
                                            "is_removable", "volume_type"}));
}

// df through the seam, then the seam's mount table; without a table df's list stays whole.
TEST(ListVolumes, FiltersDfByTheMountTableOfTheSeam) {
  testsupport::FaultFs files;
  files.children = [](const std::vector<std::string>& argv) {
    EXPECT_EQ(argv, (std::vector<std::string>{"df", "-k", "-P"}));
    platform::ChildOutcome o;
    o.exit_code = 0;
    // The middle row is the one to lose: the table below gives its mount point the type tmpfs,
    // while / is ext4 and the USB stick is vfat.
    o.out = "/dev/vda 100 1 99 1% /\nunavailable 4 0 4 0% /mnt/sandbox/python\n/dev/sdb1 100 1 99 1% /media/me/USB\n";
    return error::Result<platform::ChildOutcome, std::error_code>(o);
  };
  files.mountinfo =
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "29 28 0:26 / /mnt/sandbox/python ro - tmpfs unavailable ro,size=4k\n"
      "90 28 8:17 / /media/me/USB rw - vfat /dev/sdb1 rw\n";
  const auto mount_points = [&] {
    std::vector<std::string> out;
    for (const auto& v : commands::list_volumes(files)) out.push_back(v.mount_point);
    return out;
  };
  EXPECT_EQ(mount_points(), (std::vector<std::string>{"/", "/media/me/USB"}));
  files.fail_every(testsupport::Call::Mounts, EACCES);
  EXPECT_EQ(mount_points(), (std::vector<std::string>{"/", "/mnt/sandbox/python", "/media/me/USB"}));
}

// A df that never answers is stopped at its limit and the list comes from the mount table; the
// stand-in df waits on a FIFO that nobody opens, so it can only have been stopped.
TEST(ListVolumes, AHangingDfGivesWayToTheMountTable) {
  testsupport::TempDir bin;
  const auto fifo = bin.path() / "never-opened";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto got_past = bin.path() / "got-past-the-fifo";
  // The shell opens the FIFO before read starts, and that open waits for a writer, so the echo
  // that leaves the marker is reached only if the wait ends.
  testsupport::write_file(bin.path() / "df",
                          "#!/bin/sh\nread line < '" + fifo.string() + "'\necho > '" + got_past.string() + "'\n");
  ::chmod((bin.path() / "df").c_str(), 0755);
  const char* old_path = std::getenv("PATH");
  // The temp folder goes first in PATH so that the script is found before the real df; the old
  // value follows it so that other tools still resolve.
  const testsupport::ScopedEnv path("PATH", (bin.path().string() + ":" + (old_path ? old_path : "")).c_str());
  testsupport::FaultFs files;
  files.mountinfo =
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "90 28 8:17 / /media/me/USB rw - vfat /dev/sdb1 rw\n";

  std::vector<std::string> mount_points;
  for (const auto& v : commands::list_volumes(files)) mount_points.push_back(v.mount_point);
  EXPECT_EQ(mount_points, (std::vector<std::string>{"/", "/media/me/USB"}));
  EXPECT_FALSE(std::filesystem::exists(got_past));
  ASSERT_EQ(files.children_run(), (std::vector<std::vector<std::string>>{{"df", "-k", "-P"}}));
  EXPECT_LE(files.child_limits().front(), std::chrono::seconds(1));
}

TEST(ListVolumes, NeverListsAPseudoFileSystem) {
  const auto mounts = platform::read_mount_table();
  ASSERT_TRUE(mounts.has_value());
  for (const auto& v : commands::list_volumes(platform::host_file_system())) {
    if (v.mount_point == "/") continue;
    // Only tmpfs is looked for. Mounts can be stacked on one mount point, so the search goes on
    // after a match instead of stopping at the first row.
    for (const auto& m : *mounts) {
      if (m.mount_point == v.mount_point) {
        EXPECT_NE(m.fs_type, "tmpfs") << v.mount_point;
      }
    }
  }
}

}  // namespace
