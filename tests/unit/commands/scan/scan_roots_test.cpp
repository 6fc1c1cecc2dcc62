/*
 * Checks which folders a scan starts from for a given scope. A file system with a scripted `df`
 * stands in for the host, so the answer depends on the listing set in the test and not on the
 * machine's disks. The scope "machine" gives the mounted volumes; another scope, none, or a
 * failing `df` gives the one default folder.
 */
#include <gtest/gtest.h>

#include "commands/scan/scan_roots.h"
#include "platform/file_ops.h"

namespace {

// The host's file system whose `df` answers a fixed listing, or fails, over a mount table of real disks.
struct ScriptedDf : platform::FileSystem {
  // Empty means that `df` cannot be started; a test may change it between calls.
  std::optional<std::string> listing;
  std::optional<std::vector<platform::MountEntry>> mounts() override {
    return std::vector<platform::MountEntry>{
        {8, 1, "/", "/", "rw,relatime", "ext4", "/dev/sda1", "rw"},
        {8, 17, "/media/me/Backup", "/", "rw,nosuid,nodev,relatime", "ext4", "/dev/sdb1", "rw"},
    };
  }
  // The arguments are ignored, so any command gets the same listing.
  error::Result<platform::ChildOutcome, std::error_code> run_child(const std::vector<std::string>&,
                                                                   std::chrono::milliseconds,
                                                                   const platform::ChildOptions&) override {
    if (!listing) return error::err(std::make_error_code(std::errc::no_such_file_or_directory));
    platform::ChildOutcome outcome;
    outcome.exit_code = 0;
    outcome.out = *listing;
    return outcome;
  }
};

}  // namespace

TEST(MachineScopeRoots, VolumesForMachineElseTheRoot) {
  ScriptedDf files;
  files.listing =
      "Filesystem 1024-blocks Used Available Capacity Mounted on\n"
      "/dev/sda1 1000 500 500 50% /\n"
      "/dev/sdb1 1000 500 500 50% /media/me/Backup\n";
  EXPECT_EQ(commands::machine_scope_roots("machine", "/home/me", files),
            (std::vector<std::string>{"/", "/media/me/Backup"}));
  EXPECT_EQ(commands::machine_scope_roots("cwd", "/home/me", files), (std::vector<std::string>{"/home/me"}));
  EXPECT_EQ(commands::machine_scope_roots(std::nullopt, "/home/me", files), (std::vector<std::string>{"/home/me"}));
  // From here the child fails to start, and the machine scope falls back to the folder passed in.
  files.listing.reset();
  EXPECT_EQ(commands::machine_scope_roots("machine", "/home/me", files), (std::vector<std::string>{"/home/me"}));
}
