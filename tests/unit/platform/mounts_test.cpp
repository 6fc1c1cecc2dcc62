/*
 * Parses mount tables and decides from the entries which mounts a user gets to see and which
 * belong to the kernel. Most tests feed literal lines to the parser and hand the resulting entries
 * to the classifying functions, so they depend on the parser being right. The last one reads the
 * live table of the machine.
 */
#include "platform/mounts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::MountEntry;

TEST(ParseMountinfo, ReadsFieldsAroundTheOptionalOnes) {
  // The first line has two optional fields before the lone dash, the others none, so the type,
  // source and options must be found from the dash and not by a fixed position. The line without a
  // dash, the one with device 8x1 and the empty one yield no entry.
  const auto got = platform::parse_mountinfo(
      "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 shared:7 - ext3 /dev/root rw,errors=continue\n"
      "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
      "112 28 8:17 / /media/me/USB\\040Stick rw,nosuid - vfat /dev/sdb1 rw,uid=1000\n"
      "29 28 0:26 / /no/type/field rw\n"
      "30 28 8x1 / /bad/device rw - ext4 /dev/sdc rw\n"
      "\n");
  // The mount point comes before the root here, the reverse of the input line: "/mnt1 /mnt2" gives
  // mount point /mnt2 and root /mnt1. The options before the dash and those at the end of the line
  // stay apart.
  const std::vector<MountEntry> want = {
      {98, 0, "/mnt2", "/mnt1", "rw,noatime", "ext3", "/dev/root", "rw,errors=continue"},
      {254, 0, "/", "/", "rw,relatime", "ext4", "/dev/vda", "rw,discard"},
      {8, 17, "/media/me/USB Stick", "/", "rw,nosuid", "vfat", "/dev/sdb1", "rw,uid=1000"},
  };
  EXPECT_EQ(got, want);
}

TEST(ParseMountinfo, DecodesOctalEscapesInPaths) {
  // The octal codes 011, 134 and 012 stand for tab, backslash and newline. Decoding has to follow
  // the splitting into lines and fields, or the decoded tab and newline would break the entry
  // apart.
  const auto got = platform::parse_mountinfo("50 28 8:1 / /home/me/a\\011b\\134c\\012d rw - ext4 /dev/sda1 rw\n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].mount_point, "/home/me/a\tb\\c\nd");
}

// Lines as a desktop, a container and a laptop with snaps write them, and whether a file
// manager lists each as a place.
TEST(ShownToUser, OnlyRootAndTheUsersOwnFileSystems) {
  const std::optional<std::string> home = "/home/me";
  // Location alone does not decide. The overlay at / is shown but the one below /var/lib/docker is
  // not, and a squashfs in /media/me stays hidden beside a vfat that is shown. A separate /home,
  // the folder /media itself, a mount below the hidden .cache and the ext4 mount of the subtree
  // /photos inside the home are left out as well.
  const std::pair<std::string_view, bool> cases[] = {
      {"28 1 254:0 / / rw,relatime - ext4 /dev/vda rw", true},
      {"1 0 0:50 / / rw,relatime - overlay overlay rw,lowerdir=/var/lib/docker/l/A,upperdir=/u,workdir=/w", true},
      {"22 28 0:21 / /proc rw,relatime - proc proc rw", false},
      {"23 28 0:22 / /sys rw,relatime - sysfs sysfs rw", false},
      {"24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=12332136k", false},
      {"26 24 0:24 / /dev/shm rw,relatime - tmpfs tmpfs rw,size=24682116k", false},
      {"29 28 0:26 / /mnt/sandbox/python ro,nosuid,nodev,relatime - tmpfs unavailable ro,size=4k,mode=755", false},
      {"33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu", false},
      {"42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw", false},
      {"60 28 0:45 / /run/user/1000 rw,nosuid,nodev - tmpfs tmpfs rw,size=1632412k,mode=700,uid=1000", false},
      {"61 60 0:46 / /run/user/1000/gvfs rw,nosuid,nodev - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000", false},
      {"62 60 0:47 / /run/user/1000/doc rw,nosuid,nodev - fuse.portal portal rw,user_id=1000", false},
      {"70 28 7:3 / /snap/core22/1380 ro,nodev,relatime - squashfs /dev/loop3 ro,errors=continue", false},
      {"71 28 7:4 / /media/me/snapdata ro,relatime - squashfs /dev/loop4 ro", false},
      {"80 28 0:60 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw,lowerdir=/l", false},
      {"81 28 8:2 / /boot/efi rw,relatime - vfat /dev/nvme0n1p1 rw,fmask=0077", false},
      {"82 28 8:3 / /home rw,relatime - ext4 /dev/nvme0n1p3 rw", false},
      {"83 28 0:70 / /tmp rw,nosuid,nodev - tmpfs tmpfs rw", false},
      {"84 28 0:71 / /proc/sys/fs/binfmt_misc rw,relatime - binfmt_misc binfmt_misc rw", false},
      {"90 28 8:17 / /media/me/USB\\040Stick rw,nosuid,nodev - vfat /dev/sdb1 rw,uid=1000", true},
      {"91 28 8:33 / /run/media/me/Backup rw,nosuid,nodev - ext4 /dev/sdc1 rw", true},
      {"92 28 8:49 / /media/me/Windows rw,nosuid - fuseblk /dev/sdd1 rw,user_id=0,allow_other", true},
      {"93 82 0:80 / /home/me/Remote rw,nosuid - fuse.sshfs me@server:/srv rw,user_id=1000", true},
      {"94 82 0:81 / /home/me/nas rw,relatime - nfs4 nas:/export rw,vers=4.2", true},
      {"95 82 0:82 / /home/me/.cache/mnt rw,nosuid - fuse.sshfs me@server: rw,user_id=1000", false},
      {"96 82 8:18 /photos /home/me/Photos rw,relatime - ext4 /dev/sdb2 rw", false},
      {"97 28 8:50 / /mnt/data rw,relatime - ext4 /dev/sde1 rw", false},
      {"98 28 8:51 / /media rw,relatime - ext4 /dev/sde2 rw", false},
      {"99 28 8:52 / /Volumes/Disk rw,relatime - hfsplus /dev/sde3 rw", true},
  };
  for (const auto& [line, shown] : cases) {
    const auto entries = platform::parse_mountinfo(line);
    // Stops before entries[0] is read from an empty vector, and makes sure a line that no longer
    // parses is not mistaken for a hidden mount.
    ASSERT_EQ(entries.size(), 1u) << line;
    EXPECT_EQ(platform::shown_to_user(entries[0], home), shown) << line;
  }
}

TEST(ShownToUser, MountsUnderTheHomeNeedAHome) {
  const auto entries = platform::parse_mountinfo("93 82 0:80 / /home/me/Remote rw - fuse.sshfs me@server:/srv rw\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(platform::shown_to_user(entries[0], std::nullopt));
  // With "/" as the home each absolute path would lie below it, so such a home counts for nothing.
  EXPECT_FALSE(platform::shown_to_user(entries[0], std::string("/")));
  // A trailing slash on the home makes no difference, but a mount exactly at the home, as in the
  // next check, is not below it.
  EXPECT_TRUE(platform::shown_to_user(entries[0], std::string("/home/me/")));
  EXPECT_FALSE(platform::shown_to_user(entries[0], std::string("/home/me/Remote")));
}

// Kernel file systems are pseudo ones; memory, network, packaging and disk file systems are not
// (a tmpfs such as /dev/shm may hold the user's files and a trash).
TEST(PseudoFileSystem, KernelTypesOnly) {
  // Names are compared exactly and with case: "Proc" and the empty type are not pseudo, and
  // neither is "fuse.sshfs", although "fusectl" is.
  const std::pair<std::string_view, bool> cases[] = {
      {"proc", true},    {"sysfs", true},    {"devtmpfs", true},    {"devpts", true},     {"cgroup", true},
      {"cgroup2", true}, {"debugfs", true},  {"tracefs", true},     {"securityfs", true}, {"pstore", true},
      {"bpf", true},     {"configfs", true}, {"mqueue", true},      {"hugetlbfs", true},  {"binfmt_misc", true},
      {"fusectl", true}, {"efivarfs", true}, {"selinuxfs", true},   {"ext4", false},      {"btrfs", false},
      {"vfat", false},   {"tmpfs", false},   {"ramfs", false},      {"overlay", false},   {"squashfs", false},
      {"autofs", false}, {"nfs4", false},    {"fuse.sshfs", false}, {"Proc", false},      {"", false},
  };
  for (const auto& [type, pseudo] : cases) EXPECT_EQ(platform::is_pseudo_file_system(type), pseudo) << type;
}

TEST(PseudoFileSystem, MountPointsOfPseudoTypes) {
  const auto table = platform::parse_mountinfo(
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "29 28 0:5 / /proc rw - proc proc rw\n"
      "30 28 0:6 / /dev rw - devtmpfs udev rw\n"
      "31 30 0:7 / /dev/shm rw - tmpfs tmpfs rw\n"
      "32 28 0:8 / /my\\040kernel rw - sysfs sysfs rw\n");
  // The type decides, not the source or the parent: /dev counts although its source is called
  // udev, while /dev/shm, a tmpfs below it, stays out. The paths come back decoded, as "/my
  // kernel" shows.
  EXPECT_EQ(platform::pseudo_mount_points(table), (std::set<std::string>{"/dev", "/my kernel", "/proc"}));
}

TEST(ReadMountTable, ThisMachineHasARootMount) {
  const auto table = platform::read_mount_table();
  // The table is optional, so it must be known to hold a value before it is dereferenced.
  ASSERT_TRUE(table.has_value());
  EXPECT_TRUE(std::any_of(table->begin(), table->end(), [](const MountEntry& m) { return m.mount_point == "/"; }));
}

}  // namespace
