#include "commands/files/eject_volume.h"
#include "commands/files/list_volumes.h"
#include "services/volumes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "commands/files/disk_info.h"
#include "platform/names.h"
#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

using commands::DfVolume;
using commands::VolumeInfo;

constexpr std::uint64_t K = 1024;

std::vector<VolumeInfo> infos(const std::vector<DfVolume>& volumes) {
  std::vector<VolumeInfo> out;
  for (const auto& v : volumes) out.push_back(v.info);
  return out;
}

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
  EXPECT_EQ(infos(commands::parse_df_output("/dev/disk1 0 0 0 0% /\r\n/dev/disk2 0 0 0 0% /Volumes/X", "Macintosh HD")),
            std::vector<VolumeInfo>{volume("Macintosh HD", "/", 0, 0, 0, false)});
}

TEST(ParseDfOutput, TheLastDataLineWinsAndKeepsTheDeviceField) {
  const auto got = commands::parse_df_output(
      "/dev/a 1 1 1 1% /System/Volumes/Data\n/dev/b 7 3 4 1% /System/Volumes/Data\n/dev/root 1 1 1 1% /\n",
      "Macintosh HD");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].info.total, 7 * K);
  EXPECT_EQ(got[0].info.used, 3 * K);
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
  const auto got = infos(commands::parse_df_output(
      "/dev/x 18446744073709551616 +7 ++7 1% /mnt/a\n/dev/y 5 0x1 \xff 1% /mnt/\xff\n", "Macintosh HD"));
  ASSERT_EQ(got.size(), 1u);  // /mnt/a has size 0 (overflow): left out
  EXPECT_EQ(got[0].mount_point, "/mnt/\xEF\xBF\xBD");
  EXPECT_EQ(got[0].name, "\xEF\xBF\xBD");
  EXPECT_EQ(got[0].total, 5 * K);
  EXPECT_EQ(got[0].used, 0u);
  EXPECT_EQ(got[0].available, 0u);
}

TEST(ListVolumes, ThisMachineHasItsRootVolume) {
  const auto volumes = commands::list_volumes();
  const auto root = std::find_if(volumes.begin(), volumes.end(), [](const auto& v) { return v.mount_point == "/"; });
  ASSERT_NE(root, volumes.end());
  EXPECT_EQ(root->name, platform::kHost.root_volume_name);
  EXPECT_EQ(root->volume_type, "fixed");
  EXPECT_GT(root->total, 0u);
  const auto json = common::Json(*root);
  std::vector<std::string> keys;
  for (const auto& [k, v] : json.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "label", "mount_point", "total", "used", "available",
                                            "is_removable", "volume_type"}));
}

TEST(NormalizeVolumePath, DataVolumeFormBecomesVolumes) {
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
  for (const auto& v : commands::keep_shown_volumes(volumes, mounts, "/home/me")) kept.push_back(v.info.mount_point);
  // /home/me/Remote is covered by a tmpfs mounted over it; /mnt/unknown is in no mount table.
  EXPECT_EQ(kept, (std::vector<std::string>{"/", "/media/me/USB Stick"}));
}

// df through the seam, then the seam's mount table; without a table df's list stays whole.
TEST(ListVolumes, FiltersDfByTheMountTableOfTheSeam) {
  testsupport::FaultFs files;
  files.children = [](const std::vector<std::string>& argv) {
    EXPECT_EQ(argv, (std::vector<std::string>{"df", "-k", "-P"}));
    platform::ChildOutcome o;
    o.exit_code = 0;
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

// Without df's answer the mount table gives the volumes a file manager shows, sizes unknown.
TEST(MountTableVolumes, TheShownMountsInTheTablesOrder) {
  const auto mounts = platform::parse_mountinfo(
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "29 28 0:26 / /mnt/sandbox/python ro - tmpfs unavailable ro,size=4k\n"
      "90 28 8:17 / /media/me/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
      "93 28 0:80 / /home/me/Remote rw - fuse.sshfs me@server:/srv rw\n"
      "94 28 8:18 / /home/me/Covered rw - ext4 /dev/sdc1 rw\n"
      "95 94 0:81 / /home/me/Covered rw - tmpfs tmpfs rw\n"
      "97 28 8:50 / /mnt/data rw - ext4 /dev/sde1 rw\n");
  const auto got = commands::mount_table_volumes(mounts, "/home/me", "File System");
  EXPECT_EQ(infos(got), (std::vector<VolumeInfo>{volume("File System", "/", 0, 0, 0, false),
                                                 volume("USB Stick", "/media/me/USB Stick", 0, 0, 0, true),
                                                 volume("Remote", "/home/me/Remote", 0, 0, 0, false)}));
  std::vector<std::string> devices;
  for (const auto& v : got) devices.push_back(v.file_system);
  EXPECT_EQ(devices, (std::vector<std::string>{"/dev/vda", "/dev/sdb1", "me@server:/srv"}));
}

// A df that never answers is stopped at its limit and the list comes from the mount table; the
// stand-in df waits on a FIFO that nobody opens, so it can only have been stopped.
TEST(ListVolumes, AHangingDfGivesWayToTheMountTable) {
  testsupport::TempDir bin;
  const auto fifo = bin.path() / "never-opened";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto got_past = bin.path() / "got-past-the-fifo";
  testsupport::write_file(bin.path() / "df",
                          "#!/bin/sh\nread line < '" + fifo.string() + "'\necho > '" + got_past.string() + "'\n");
  ::chmod((bin.path() / "df").c_str(), 0755);
  const char* old_path = std::getenv("PATH");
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
  for (const auto& v : commands::list_volumes()) {
    if (v.mount_point == "/") continue;
    for (const auto& m : *mounts) {
      if (m.mount_point == v.mount_point) {
        EXPECT_NE(m.fs_type, "tmpfs") << v.mount_point;
      }
    }
  }
}

// ---- eject

platform::ChildOutcome exited(int code, std::string out, std::string err) {
  platform::ChildOutcome o;
  o.exit_code = code;
  o.out = std::move(out);
  o.err = std::move(err);
  return o;
}

// Tools that answer what each test sets, exit 0 otherwise; the seam records every argv.
struct FakeTools {
  FakeTools() {
    files.children = [this](const std::vector<std::string>& argv) {
      const auto it = by_tool.find(argv[0]);
      return it == by_tool.end() ? error::Result<platform::ChildOutcome, std::error_code>(exited(0, "", ""))
                                 : it->second;
    };
  }
  std::vector<std::vector<std::string>> calls() const { return files.children_run(); }

  testsupport::FaultFs files;
  std::map<std::string, error::Result<platform::ChildOutcome, std::error_code>> by_tool;
};

const std::error_code kMissing(ENOENT, std::generic_category());

std::vector<DfVolume> mounted() {
  return commands::parse_df_output(
      "/dev/vda 100 1 99 1% /\n/dev/sdb1 100 1 99 1% /media/ann/USB Stick\nserver:/share 100 1 99 1% /mnt/share\n"
      "/dev/vdb 100 1 99 1% /srv/homes\n",
      "File System");
}

const std::optional<std::filesystem::path> kHome = "/srv/homes/ann";

error::AppResult<error::Unit> eject(const std::string& mount_point, FakeTools& tools) {
  return commands::eject_volume_using(mount_point, mounted(), kHome, tools.files);
}

TEST(EjectVolume, RefusesAMountPointThatIsNotListedWithoutRunningAnything) {
  FakeTools tools;
  for (const std::string mp : {"/media/ann/Other", "--help", "/media/ann/USB  Stick", ""}) {
    const auto r = eject(mp, tools);
    ASSERT_FALSE(r) << mp;
    EXPECT_EQ(r.error().to_string(), "Not a mounted volume: " + mp);
  }
  EXPECT_TRUE(tools.calls().empty());
  const auto real = commands::eject_volume("/definitely/not/a/volume");
  ASSERT_FALSE(real);
  EXPECT_EQ(real.error().to_string(), "Not a mounted volume: /definitely/not/a/volume");
}

TEST(EjectVolume, UnmountsTheDeviceWithUdisksAsSeparateArguments) {
  FakeTools tools;
  tools.by_tool.emplace("udisksctl", exited(0, "Unmounted /dev/sdb1.\n", ""));
  EXPECT_TRUE(eject("/media/ann/USB Stick", tools));
  EXPECT_EQ(tools.calls(), (std::vector<std::vector<std::string>>{{"udisksctl", "unmount", "-b", "/dev/sdb1"}}));
}

TEST(EjectVolume, FallsBackToUmountWhenUdisksIsMissing) {
  FakeTools tools;
  tools.by_tool.emplace("udisksctl", error::err(kMissing));
  tools.by_tool.emplace("umount", exited(32, "  target is busy.\n", " \n"));
  const auto r = eject("/media/ann/USB Stick", tools);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "target is busy.");  // stderr blank: trimmed stdout
  EXPECT_EQ(tools.calls(), (std::vector<std::vector<std::string>>{{"udisksctl", "unmount", "-b", "/dev/sdb1"},
                                                                  {"umount", "--", "/media/ann/USB Stick"}}));
}

TEST(EjectVolume, ReportsTheFirstToolThatRan) {
  FakeTools tools;
  tools.by_tool.emplace("udisksctl", exited(1, "", "\nError unmounting /dev/sdb1: Not authorized\n"));
  tools.by_tool.emplace("umount", exited(32, "", "umount: must be superuser\n"));
  const auto r = eject("/media/ann/USB Stick", tools);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "Error unmounting /dev/sdb1: Not authorized");
}

TEST(EjectVolume, NetworkShareGoesStraightToUmount) {
  FakeTools tools;
  EXPECT_TRUE(eject("/mnt/share", tools));
  EXPECT_EQ(tools.calls(), (std::vector<std::vector<std::string>>{{"umount", "--", "/mnt/share"}}));
}

TEST(EjectVolume, StartFailuresAndTimeLimit) {
  FakeTools missing;
  missing.by_tool.emplace("udisksctl", error::err(kMissing));
  missing.by_tool.emplace("umount", error::err(kMissing));
  auto r = eject("/media/ann/USB Stick", missing);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), kMissing.message());

  FakeTools slow;
  platform::ChildOutcome killed;
  killed.timed_out = true;
  killed.term_signal = 9;
  slow.by_tool.emplace("umount", killed);
  r = eject("/mnt/share", slow);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "umount did not finish within 2 seconds");
}

// The request-delivering thread waits for the tools: together they get a few seconds.
TEST(EjectVolume, HangingToolsAreStoppedWithinAFewSecondsInAll) {
  FakeTools hanging;
  platform::ChildOutcome killed;
  killed.timed_out = true;
  killed.term_signal = 9;
  hanging.by_tool.emplace("udisksctl", killed);
  hanging.by_tool.emplace("umount", killed);
  const auto r = eject("/media/ann/USB Stick", hanging);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "udisksctl did not finish within 2 seconds");
  const auto limits = hanging.files.child_limits();
  ASSERT_EQ(limits.size(), 2u);
  std::chrono::milliseconds total = commands::kEjectLookupLimit;
  for (const auto limit : limits) total += limit;
  EXPECT_LE(total, std::chrono::seconds(5));

  // The real command's volume lookup is bounded as well.
  FakeTools lookup;
  (void)commands::eject_volume("/media/ann/USB Stick", lookup.files);
  ASSERT_FALSE(lookup.files.child_limits().empty());
  EXPECT_EQ(lookup.files.child_limits().front(), commands::kEjectLookupLimit);
}

TEST(EjectVolume, RefusesTheSystemVolumeAndTheOneHoldingTheHomeFolder) {
  FakeTools tools;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/", "Cannot eject the system volume: /"},
      {"/srv/homes", "Cannot eject the volume that holds the home folder: /srv/homes"},
  };
  for (const auto& [mount_point, text] : cases) EXPECT_EQ(testsupport::outcome(eject(mount_point, tools)), text);
  EXPECT_TRUE(tools.calls().empty());
  // Without a home folder only the system volume is refused.
  EXPECT_TRUE(commands::eject_volume_using("/srv/homes", mounted(), std::nullopt, tools.files));
  EXPECT_EQ(testsupport::outcome(commands::eject_volume("/", tools.files)), "Cannot eject the system volume: /");
}

// ---- disk_info

TEST(DiskInfo, CapacityFromTheCounts) {
  EXPECT_EQ(commands::disk_info_from({4096, 1000, 400, 300}), (commands::DiskInfo{4096000, 2457600, 1228800}));
  // More free than total (a file system that reports oddly): used is 0.
  EXPECT_EQ(commands::disk_info_from({512, 10, 20, 5}), (commands::DiskInfo{5120, 0, 2560}));
}

TEST(DiskInfo, RealFolderAndPathsThatCannotBeQueried) {
  testsupport::TempDir dir;
  const auto info = commands::disk_info(dir.path().string());
  EXPECT_GT(info.total, 0u);
  EXPECT_LE(info.used, info.total);
  EXPECT_EQ(commands::disk_info((dir.path() / "missing").string()), commands::DiskInfo{});
  EXPECT_EQ(commands::disk_info(dir.path().string() + std::string(1, '\0') + "x"), commands::DiskInfo{});
  EXPECT_EQ(common::dump_json(common::Json(commands::DiskInfo{3, 2, 1})), R"({"total":3,"used":2,"available":1})");
}

}  // namespace
