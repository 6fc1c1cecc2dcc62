/*
 * Goes from the text of a mount table to the mount point that holds a path. Parsing yields entries
 * with a device number and a decoded mount point, the lookup picks among the entries of one
 * device, and the last test runs the whole path against the machine's real mounts.
 */
#include "platform/mount_point.h"

#include <tuple>

#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "support/temp_home.h"

namespace {

using platform::MountEntry;

TEST(ParseMountinfo, DeviceAndDecodedMountPoint) {
  const std::string text =
      "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
      "23 22 0:5 / /proc rw - proc proc rw\n"
      "40 22 8:17 / /media/My\\040Disk rw - vfat /dev/sdb1 rw\n"
      "broken line\n"
      "41 22 8:18 /sub /mnt/back\\134slash rw - ext4 /dev/sdb2 rw";
  std::vector<std::tuple<unsigned, unsigned, std::string>> got;
  for (const auto& m : platform::parse_mountinfo(text)) got.emplace_back(m.major, m.minor, m.mount_point);
  // \040 is octal for a space and \134 for a backslash. The broken line is dropped without ending
  // the parse, and the last line counts although no newline closes it.
  const std::vector<std::tuple<unsigned, unsigned, std::string>> expected{
      {8, 2, "/"}, {0, 5, "/proc"}, {8, 17, "/media/My Disk"}, {8, 18, "/mnt/back\\slash"}};
  EXPECT_EQ(got, expected);
}

TEST(MountPointForDevice, TheDevicesMountThatHoldsThePath) {
  const auto mount = [](unsigned major, unsigned minor, std::string mount_point) {
    MountEntry entry;
    entry.major = major;
    entry.minor = minor;
    entry.mount_point = std::move(mount_point);
    return entry;
  };
  // Device 8:2 is mounted three times, and /srv/bindx begins with the text of /srv/bind, so a
  // match must end at a path component and the longest one wins.
  const std::vector<MountEntry> mounts{mount(8, 2, "/"), mount(8, 2, "/srv/bind"), mount(0, 30, "/tmp"),
                                       mount(8, 2, "/srv/bindx")};
  EXPECT_EQ(platform::mount_point_for_device(mounts, 8, 2, "/home/user"), "/");
  EXPECT_EQ(platform::mount_point_for_device(mounts, 8, 2, "/srv/bind/a"), "/srv/bind");
  EXPECT_EQ(platform::mount_point_for_device(mounts, 8, 2, "/srv/bindx"), "/srv/bindx");
  // No mount of 0:30 holds this path, yet the device's mount is still the answer; an unknown
  // device gives none.
  EXPECT_EQ(platform::mount_point_for_device(mounts, 0, 30, "/elsewhere"), "/tmp");
  EXPECT_FALSE(platform::mount_point_for_device(mounts, 9, 9, "/"));
}

TEST(MountPointOf, RealMounts) {
  auto& host = platform::host_file_system();
  EXPECT_EQ(platform::mount_point_of("/", host), "/");
  EXPECT_EQ(platform::mount_point_of("/proc", host), "/proc");
  EXPECT_EQ(platform::mount_point_of("/proc/self", host), "/proc");
  EXPECT_FALSE(platform::mount_point_of("/no/such/path", host));
  // The length 3 keeps the embedded zero byte. Passed on as a C string the path would shrink to
  // "/" and wrongly succeed.
  EXPECT_FALSE(platform::mount_point_of(std::string("/\0x", 3), host));
}

}  // namespace
