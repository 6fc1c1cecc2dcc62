/*
 * Checks how the volume list is built from `df` output and from the mount table. `parse_df_output`
 * turns the text into volumes that carry their device, and `keep_shown_volumes` then narrows them
 * with the parsed mount table; `mount_table_volumes` works from that table alone. Most tests strip
 * the device with `infos` and compare whole records in order, so an extra, missing or misplaced
 * volume fails. Path normalising and the JSON text of a volume are checked on their own.
 */
#include "services/volumes.h"

#include <gtest/gtest.h>

#include "platform/mounts.h"
#include "platform/names.h"
#include "support/json_records.h"

namespace {

using commands::DfVolume;
using commands::VolumeInfo;

// `df -k` counts blocks of 1024 bytes, while the volumes hold bytes.
constexpr std::uint64_t K = 1024;

// Drops the device field and keeps the order, so expected lists can be written as plain records.
std::vector<VolumeInfo> infos(const std::vector<DfVolume>& volumes) {
  std::vector<VolumeInfo> out;
  for (const auto& v : volumes) out.push_back(v.info);
  return out;
}

// Builds an expected volume: the first two fields both take `name`, and the kind text follows from
// `removable`, so the two cannot disagree in an expectation.
VolumeInfo volume(std::string name, std::string mount_point, std::uint64_t total, std::uint64_t used,
                  std::uint64_t available, bool removable) {
  return {name, name, std::move(mount_point), total, used, available, removable, removable ? "removable" : "fixed"};
}

// The shape of `df -k -P` on macOS.
constexpr std::string_view kMacDf =
    "Filesystem     1024-blocks      Used Available Capacity  Mounted on\n"
    "/dev/disk3s1s1   971350180  10240000 400000000     3%    /\n"
    "devfs                  205       205         0   100%    /dev\n"
    "/dev/disk3s6     971350180   2097172 400000000     1%    /System/Volumes/VM\n"
    "/dev/disk3s5     971350180 500000000 400000000    56%    /System/Volumes/Data\n"
    "map auto_home            0         0         0   100%    /System/Volumes/Data/home\n"
    "autofs                  10         0        10     0%    /network\n"
    "tmpfs1                  10         0        10     0%    /scratch\n"
    "com.apple.vmgmt         10         0        10     0%    /vm\n"
    "/dev/disk9 fusefs       10         0        10     0%    /fuse\n"
    "/dev/disk1              10         0        10     0%    /private/var/vm\n"
    "/dev/disk4s1      15000000   1000000  14000000     7%    /Volumes/USB  Stick\n"
    "/dev/disk5s1         +1000        -5       12a     1%    /Users/me/mnt/Backup\n"
    "/dev/disk6s1             0         0         0     0%    /Volumes/Empty\n"
    "short line with five\n";

TEST(ParseDfOutput, MacVolumesWithTheDataVolumesSizes) {
  const auto got = infos(commands::parse_df_output(kMacDf, platform::kMacosNames.root_volume_name));
  // The root takes its sizes from the /System/Volumes/Data line, hence 500000000 blocks used and
  // not its own 10240000. The two spaces in "USB  Stick" come out as one. For Backup, "+1000"
  // counts as 1000 blocks, or 1024000 bytes, while "-5" and "12a" count as 0. The volume of size 0
  // and the line with too few fields are left out. Only the mount below /Volumes/ is removable.
  const std::vector<VolumeInfo> want = {
      volume("Macintosh HD", "/", 971350180 * K, 500000000 * K, 400000000 * K, false),
      volume("USB Stick", "/Volumes/USB Stick", 15000000 * K, 1000000 * K, 14000000 * K, true),
      volume("Backup", "/Users/me/mnt/Backup", 1024000, 0, 0, false),
  };
  EXPECT_EQ(got, want);
}

TEST(ParseDfOutput, RootKeepsItsOwnSizesWithoutADataLineAndIsListedAtSizeZero) {
  EXPECT_EQ(infos(commands::parse_df_output("/dev/disk1 100 40 60 40% /\n", "Macintosh HD")),
            std::vector<VolumeInfo>{volume("Macintosh HD", "/", 100 * K, 40 * K, 60 * K, false)});
  // Size 0 removes an ordinary volume but not the root. The input also mixes a CRLF line ending
  // with a last line that has no newline.
  EXPECT_EQ(infos(commands::parse_df_output("/dev/disk1 0 0 0 0% /\r\n/dev/disk2 0 0 0 0% /Volumes/X", "Macintosh HD")),
            std::vector<VolumeInfo>{volume("Macintosh HD", "/", 0, 0, 0, false)});
}

TEST(ParseDfOutput, TheLastDataLineWinsAndKeepsTheDeviceField) {
  // Two Data lines come before the root, so their sizes must be held until the root is known; the
  // second one's 7 and 3 replace the first one's.
  const auto got = commands::parse_df_output(
      "/dev/a 1 1 1 1% /System/Volumes/Data\n/dev/b 7 3 4 1% /System/Volumes/Data\n/dev/root 1 1 1 1% /\n",
      "Macintosh HD");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].info.total, 7 * K);
  EXPECT_EQ(got[0].info.used, 3 * K);
  // Only the sizes are borrowed from the Data line; the device remains the root's own.
  EXPECT_EQ(got[0].file_system, "/dev/root");
}

TEST(ParseDfOutput, LinuxMountsForRemovableMediaAndTheHostRootName) {
  const auto got = infos(
      commands::parse_df_output("Filesystem 1024-blocks Used Available Capacity Mounted on\n"
                                "/dev/vda 264212084 19719328 80617860 20% /\n"
                                "udev 100 0 100 0% /dev\n"
                                "tmpfs 100 0 100 0% /run\n"
                                "/dev/sdb1 2000 1000 1000 50% /media/ann/CARD\n"
                                "/dev/sdc1 3000 1000 2000 34% /run/media/ann/Photos 2024\n"
                                "/dev/sdd1 4000 1000 3000 25% /Volumes\n"
                                "/dev/sde1 5000 1000 4000 20% /mnt/data\n",
                                platform::kLinuxNames.root_volume_name));
  // Mounts below /media and /run/media are removable, and a name with a space is kept whole.
  // /Volumes itself is not a mount below /Volumes/, so it counts as fixed, as does /mnt/data.
  const std::vector<VolumeInfo> want = {
      volume("File System", "/", 264212084 * K, 19719328 * K, 80617860 * K, false),
      volume("CARD", "/media/ann/CARD", 2000 * K, 1000 * K, 1000 * K, true),
      volume("Photos 2024", "/run/media/ann/Photos 2024", 3000 * K, 1000 * K, 2000 * K, true),
      volume("Volumes", "/Volumes", 4000 * K, 1000 * K, 3000 * K, false),
      volume("data", "/mnt/data", 5000 * K, 1000 * K, 4000 * K, false),
  };
  EXPECT_EQ(got, want);
}

TEST(ParseDfOutput, SizeFieldsThatAreNotNumbersCountAsZero) {
  // 18446744073709551616 is 2 to the 64th, one more than 64 bits can hold, so it counts as 0
  // instead of wrapping or stopping at the maximum.
  const auto got = infos(commands::parse_df_output(
      "/dev/x 18446744073709551616 +7 ++7 1% /mnt/a\n/dev/y 5 0x1 \xff 1% /mnt/\xff\n", "Macintosh HD"));
  ASSERT_EQ(got.size(), 1u);  // /mnt/a has size 0 (overflow): left out
  // The invalid byte in the mount point becomes the three-byte UTF-8 replacement character, in the
  // path and in the name taken from it.
  EXPECT_EQ(got[0].mount_point, "/mnt/\xEF\xBF\xBD");
  EXPECT_EQ(got[0].name, "\xEF\xBF\xBD");
  EXPECT_EQ(got[0].total, 5 * K);
  EXPECT_EQ(got[0].used, 0u);
  EXPECT_EQ(got[0].available, 0u);
}

TEST(NormalizeVolumePath, DataVolumeFormBecomesVolumes) {
  // The leading "/System/Volumes/Data" is cut only when "/Volumes/" follows with its slash: the
  // form ending in "/Volumes" and the one going on to "/Users" stay as they are.
  const std::pair<std::string, std::string> cases[] = {
      {"/System/Volumes/Data/Volumes/Backup/x", "/Volumes/Backup/x"},
      {"/System/Volumes/Data/Volumes/", "/Volumes/"},
      {"/System/Volumes/Data/Volumes", "/System/Volumes/Data/Volumes"},
      {"/System/Volumes/Data/Users/a", "/System/Volumes/Data/Users/a"},
      {"/Volumes/USB", "/Volumes/USB"},
      {"/System/Volumes/Data/Volumes/\xff", "/Volumes/\xff"},  // the raw bytes still lead to the file
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(commands::normalize_volume_path(in).native(), out) << in;
}

// The df lines of a desktop and its mount table: the file manager's places stay, in df's order.
TEST(KeepShownVolumes, DropsPseudoAndSystemMountsThatDfLists) {
  // The stick is mounted at a name with two spaces, which parsing reduces to one; it must still be
  // matched with its entry in the mount table.
  const auto volumes = commands::parse_df_output(
      "Filesystem     1024-blocks   Used Available Capacity Mounted on\n"
      "overlay            1000000 500000    500000      50% /\n"
      "tmpfs                    4      0         4       0% /mnt/sandbox/python\n"
      "shm                  65536      0     65536       0% /dev/shm\n"
      "/dev/loop3           77824  77824         0     100% /snap/core22/1380\n"
      "/dev/sdb1           100000   1000     99000       1% /media/me/USB  Stick\n"
      "/dev/sdb2           100000   1000     99000       1% /home/me/Photos\n"
      "me@server:/srv      100000   1000     99000       1% /home/me/Remote\n"
      "/dev/sdc1           100000   1000     99000       1% /mnt/unknown\n"
      "/dev/sde1           100000   1000     99000       1% /mnt/data\n",
      "File System");
  // The table writes a space as \040, octal for 32, so the stick has two of them. The last line
  // mounts over the same folder as the sshfs line before it. The Photos line shows the subfolder
  // /photos of its device, not the device's root.
  const auto mounts = platform::parse_mountinfo(
      "1 0 0:50 / / rw - overlay overlay rw,lowerdir=/var/lib/docker/l/A\n"
      "29 1 0:26 / /mnt/sandbox/python ro - tmpfs unavailable ro,size=4k\n"
      "26 1 0:24 / /dev/shm rw - tmpfs shm rw,size=65536k\n"
      "70 1 7:3 / /snap/core22/1380 ro - squashfs /dev/loop3 ro\n"
      "90 1 8:17 / /media/me/USB\\040\\040Stick rw - vfat /dev/sdb1 rw\n"
      "96 1 8:18 /photos /home/me/Photos rw - ext4 /dev/sdb2 rw\n"
      "93 1 0:80 / /home/me/Remote rw - fuse.sshfs me@server:/srv rw\n"
      "97 1 8:50 / /mnt/data rw - ext4 /dev/sde1 rw\n"
      "98 1 0:81 / /home/me/Remote rw - tmpfs tmpfs rw\n");
  std::vector<std::string> kept;
  // Keeping only the mount points is enough to show both which volumes stay and that they follow
  // df's order.
  for (const auto& v : commands::keep_shown_volumes(volumes, mounts, "/home/me")) kept.push_back(v.info.mount_point);
  // /home/me/Remote is covered by a tmpfs mounted over it; /mnt/unknown is in no mount table.
  EXPECT_EQ(kept, (std::vector<std::string>{"/", "/media/me/USB Stick"}));
}

// Without df's answer the mount table gives the volumes a file manager shows, sizes unknown.
TEST(MountTableVolumes, TheShownMountsInTheTablesOrder) {
  // Entry 95 names 94 as its parent and has the same mount point, so the disk at /home/me/Covered
  // is hidden beneath a tmpfs and neither is listed.
  const auto mounts = platform::parse_mountinfo(
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "29 28 0:26 / /mnt/sandbox/python ro - tmpfs unavailable ro,size=4k\n"
      "90 28 8:17 / /media/me/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
      "93 28 0:80 / /home/me/Remote rw - fuse.sshfs me@server:/srv rw\n"
      "94 28 8:18 / /home/me/Covered rw - ext4 /dev/sdc1 rw\n"
      "95 94 0:81 / /home/me/Covered rw - tmpfs tmpfs rw\n"
      "97 28 8:50 / /mnt/data rw - ext4 /dev/sde1 rw\n");
  const auto got = commands::mount_table_volumes(mounts, "/home/me", "File System");
  // Sizes are 0 because the table has none, and here that does not drop a volume as it does when
  // parsing df. The mount under the home folder is listed but is not removable.
  EXPECT_EQ(infos(got), (std::vector<VolumeInfo>{volume("File System", "/", 0, 0, 0, false),
                                                 volume("USB Stick", "/media/me/USB Stick", 0, 0, 0, true),
                                                 volume("Remote", "/home/me/Remote", 0, 0, 0, false)}));
  // `infos` leaves the device out, so it is compared separately; it comes from the source field
  // after the file system type.
  std::vector<std::string> devices;
  for (const auto& v : got) devices.push_back(v.file_system);
  EXPECT_EQ(devices, (std::vector<std::string>{"/dev/vda", "/dev/sdb1", "me@server:/srv"}));
}

TEST(VolumeInfoRecord, DirectTextIsTheTreeDumpByteForByte) {
  testsupport::expect_direct_text_is_tree_dump(
      commands::VolumeInfo{"File System", "File System", "/", 10, 5, 5, false, "fixed"});
}

}  // namespace
