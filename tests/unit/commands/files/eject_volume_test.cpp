/*
 * Checks how a volume is ejected, with a fixed mount table and faked child processes in place of
 * the machine's own. A test puts answers for udisksctl and umount into a FakeTools, calls eject
 * with a mount point, then compares the error text and the argument lists that were recorded. The
 * mount table is parsed from sample df text and the home folder is a constant, so results do not
 * depend on where the test runs. A few calls go to commands::eject_volume instead, which finds the
 * mounted volumes by itself.
 */
#include "commands/files/eject_volume.h"

#include <map>

#include <gtest/gtest.h>

#include "support/fault_fs.h"
#include "support/temp_home.h"

namespace {

using commands::DfVolume;

// The time limit and signal fields keep their defaults; tests of a killed tool fill a ChildOutcome
// by hand instead.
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
    // The lambda holds this, so a FakeTools must stay where it was built: a copy would go on
    // reading the first object's by_tool. The map is read when a tool is run, which lets a test
    // fill it after construction.
    files.children = [this](const std::vector<std::string>& argv) {
      const auto it = by_tool.find(argv[0]);
      return it == by_tool.end() ? error::Result<platform::ChildOutcome, std::error_code>(exited(0, "", ""))
                                 : it->second;
    };
  }
  std::vector<std::vector<std::string>> calls() const { return files.children_run(); }

  testsupport::FaultFs files;
  // Keyed by argv[0]. A value is an outcome when the tool ran, whatever its exit code, and an
  // error code when it could not be started.
  std::map<std::string, error::Result<platform::ChildOutcome, std::error_code>> by_tool;
};

const std::error_code kMissing(ENOENT, std::generic_category());

// Four kinds of volume: the root, a disk whose mount point contains a space, a network share whose
// device is host:path, and the volume above the home folder.
std::vector<DfVolume> mounted() {
  return commands::parse_df_output(
      "/dev/vda 100 1 99 1% /\n/dev/sdb1 100 1 99 1% /media/ann/USB Stick\nserver:/share 100 1 99 1% /mnt/share\n"
      "/dev/vdb 100 1 99 1% /srv/homes\n",
      "File System");
}

// Lies below /srv/homes, the fourth row of the table, which makes that volume the one holding the
// home folder.
const std::optional<std::filesystem::path> kHome = "/srv/homes/ann";

error::AppResult<error::Unit> eject(const std::string& mount_point, FakeTools& tools) {
  return commands::eject_volume_using(mount_point, mounted(), kHome, tools.files);
}

TEST(EjectVolume, RefusesAMountPointThatIsNotListedWithoutRunningAnything) {
  FakeTools tools;
  // The match has to be exact: "USB  Stick" differs from a listed volume by one extra space, and
  // "--help" would be taken as an option if it reached a tool.
  for (const std::string mp : {"/media/ann/Other", "--help", "/media/ann/USB  Stick", ""}) {
    const auto r = eject(mp, tools);
    ASSERT_FALSE(r) << mp;
    EXPECT_EQ(r.error().to_string(), "Not a mounted volume: " + mp);
  }
  EXPECT_TRUE(tools.calls().empty());
  const auto real = commands::eject_volume("/definitely/not/a/volume", platform::host_file_system());
  ASSERT_FALSE(real);
  EXPECT_EQ(real.error().to_string(), "Not a mounted volume: /definitely/not/a/volume");
}

TEST(EjectVolume, UnmountsTheDeviceWithUdisksAsSeparateArguments) {
  FakeTools tools;
  tools.by_tool.emplace("udisksctl", exited(0, "Unmounted /dev/sdb1.\n", ""));
  EXPECT_TRUE(eject("/media/ann/USB Stick", tools));
  // The device from the df row is passed, not the mount point, so the space in "USB Stick" plays
  // no part here.
  EXPECT_EQ(tools.calls(), (std::vector<std::vector<std::string>>{{"udisksctl", "unmount", "-b", "/dev/sdb1"}}));
}

TEST(EjectVolume, FallsBackToUmountWhenUdisksIsMissing) {
  FakeTools tools;
  tools.by_tool.emplace("udisksctl", error::err(kMissing));
  tools.by_tool.emplace("umount", exited(32, "  target is busy.\n", " \n"));
  const auto r = eject("/media/ann/USB Stick", tools);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "target is busy.");  // stderr blank: trimmed stdout
  // umount gets the mount point where udisksctl got the device. The "--" ends the options, so a
  // mount point that begins with a dash cannot be read as one.
  EXPECT_EQ(tools.calls(), (std::vector<std::vector<std::string>>{{"udisksctl", "unmount", "-b", "/dev/sdb1"},
                                                                  {"umount", "--", "/media/ann/USB Stick"}}));
}

TEST(EjectVolume, ReportsTheFirstToolThatRan) {
  FakeTools tools;
  // An exit code of 1 means the tool did run, so its own message, trimmed of the newlines around
  // it, wins over the one umount would give.
  tools.by_tool.emplace("udisksctl", exited(1, "", "\nError unmounting /dev/sdb1: Not authorized\n"));
  tools.by_tool.emplace("umount", exited(32, "", "umount: must be superuser\n"));
  const auto r = eject("/media/ann/USB Stick", tools);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "Error unmounting /dev/sdb1: Not authorized");
}

TEST(EjectVolume, NetworkShareGoesStraightToUmount) {
  FakeTools tools;
  EXPECT_TRUE(eject("/mnt/share", tools));
  // "server:/share" is no block device that udisksctl could unmount, so that tool is not tried
  // first.
  EXPECT_EQ(tools.calls(), (std::vector<std::vector<std::string>>{{"umount", "--", "/mnt/share"}}));
}

TEST(EjectVolume, StartFailuresAndTimeLimit) {
  FakeTools missing;
  missing.by_tool.emplace("udisksctl", error::err(kMissing));
  missing.by_tool.emplace("umount", error::err(kMissing));
  auto r = eject("/media/ann/USB Stick", missing);
  ASSERT_FALSE(r);
  // When neither tool can be started there is no output to quote, and the text of the error code
  // is reported.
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
  // Two limits mean umount was still tried after udisksctl ran out of time, although the error
  // names udisksctl.
  ASSERT_EQ(limits.size(), 2u);
  // The sum covers the lookup and both tools. At the 2 seconds named in the message the tools take
  // 4, which leaves 1 for the lookup.
  std::chrono::milliseconds total = commands::kEjectLookupLimit;
  for (const auto limit : limits) total += limit;
  EXPECT_LE(total, std::chrono::seconds(5));

  // The real command's volume lookup is bounded as well.
  FakeTools lookup;
  (void)commands::eject_volume("/media/ann/USB Stick", lookup.files);
  ASSERT_FALSE(lookup.files.child_limits().empty());
  // The first child process started is the volume lookup, so its limit is at the front.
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
  // The fake answers a lookup tool with empty output, yet "/" gets the system volume text and not
  // "Not a mounted volume".
  EXPECT_EQ(testsupport::outcome(commands::eject_volume("/", tools.files)), "Cannot eject the system volume: /");
}

}  // namespace
