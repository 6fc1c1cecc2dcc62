// The volume trashes are looked for on the mounts of the seam's table, except kernel pseudo
// file systems.
#include "platform/system_trash.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>

#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FaultFs;
using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(VolumeTrashes, KernelPseudoFileSystemsHoldNoTrash) {
  struct Case {
    const char* type;
    bool has_trash;
  };
  const Case cases[] = {{"proc", false}, {"sysfs", false}, {"devtmpfs", false}, {"cgroup2", false},
                        {"tmpfs", true}, {"ext4", true},   {"fuse.sshfs", true}};
  TempDir dir;
  ScopedEnv home("HOME", (dir.path() / "home").c_str());
  std::string table = "28 1 254:0 / /no-such-root-mount rw - ext4 /dev/vda rw\n";
  std::set<fs::path> want;
  for (const auto& c : cases) {
    const fs::path topdir = dir.path() / c.type;
    fs::create_directories(topdir / (".Trash-" + std::to_string(::getuid())) / "files");
    table += "40 28 0:5 / " + topdir.string() + " rw - " + c.type + " none rw\n";
    if (c.has_trash) want.insert(topdir);
  }
  FaultFs files;
  files.mountinfo = table;
  std::set<fs::path> found;
  for (const auto& trash : platform::volume_trashes(files)) found.insert(trash.topdir);
  EXPECT_EQ(found, want);
}

}  // namespace
