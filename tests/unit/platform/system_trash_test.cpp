// The volume trashes are looked for on the mounts of the seam's table, except kernel pseudo
// file systems; an item goes to the trash of the volume that the same table says holds it.
#include "platform/system_trash.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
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

// Every type gets a folder of its own with a ready `.Trash-<uid>/files`, so the type written in
// the table is what separates the cases. Nothing is really mounted: the expected set follows from
// the table's text alone.
TEST(VolumeTrashes, KernelPseudoFileSystemsHoldNoTrash) {
  struct Case {
    const char* type;
    bool has_trash;
  };
  const Case cases[] = {{"proc", false}, {"sysfs", false}, {"devtmpfs", false}, {"cgroup2", false},
                        {"tmpfs", true}, {"ext4", true},   {"fuse.sshfs", true}};
  TempDir dir;
  ScopedEnv home("HOME", (dir.path() / "home").c_str());
  // This line stands for the root file system but names a mount point that does not exist, so no
  // folder from outside the temporary directory can turn up in the result.
  std::string table = "28 1 254:0 / /no-such-root-mount rw - ext4 /dev/vda rw\n";
  std::set<fs::path> want;
  for (const auto& c : cases) {
    const fs::path topdir = dir.path() / c.type;
    fs::create_directories(topdir / (".Trash-" + std::to_string(::getuid())) / "files");
    // For proc this adds "40 28 0:5 / <dir>/proc rw - proc none rw". Every case repeats the ids 40
    // and 0:5, so the volumes can be told apart only by mount point and type.
    table += "40 28 0:5 / " + topdir.string() + " rw - " + c.type + " none rw\n";
    if (c.has_trash) want.insert(topdir);
  }
  FaultFs files;
  files.mountinfo = table;
  std::set<fs::path> found;
  for (const auto& trash : platform::volume_trashes(files)) found.insert(trash.topdir);
  EXPECT_EQ(found, want);
}

// Reports the folder `volume` and everything below it as a file system of its own, `device`.
class FakeVolume : public FaultFs {
 public:
  FakeVolume(fs::path volume, dev_t device) : volume_(std::move(volume)), device_(device) {}

  // Only the device number is replaced. Everything else, errors included, is what FaultFs reports.
  error::Result<struct stat, std::error_code> status(const Path& path, bool follow_links) override {
    auto st = FaultFs::status(path, follow_links);
    // For the volume itself the relative path is ".", for the item "work/doc.txt", and for a
    // sibling "../home", whose first part marks it as outside. It is empty when no relative path
    // can be formed. The comparison is by text, so links are not resolved.
    const fs::path inside = path.lexically_normal().lexically_relative(volume_);
    if (st && !inside.empty() && *inside.begin() != "..") st->st_dev = device_;
    return st;
  }

 private:
  fs::path volume_;
  dev_t device_;
};

TEST(TrashItem, AnItemGoesToTheTrashOfTheVolumeInTheSeamsTable) {
  struct Case {
    const char* type;
    bool has_trash;
  };
  const Case cases[] = {{"ext4", true}, {"tmpfs", true}, {"fuse.sshfs", true}, {"proc", false}, {"sysfs", false}};
  TempDir dir;
  ScopedEnv home("HOME", (dir.path() / "home").c_str());
  ScopedEnv data_home("XDG_DATA_HOME", nullptr);
  const std::string uid = std::to_string(::getuid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const fs::path volume = dir.path() / c.type;
    fs::create_directories(volume / "work");
    const fs::path item = volume / "work" / "doc.txt";
    std::ofstream(item) << "far";
    // The number 250:7 must match the second line of the table below, as that is what ties the
    // item's status to the mount.
    FakeVolume files(volume, makedev(250, 7));
    files.mountinfo = "28 1 254:0 / /no-such-root-mount rw - ext4 /dev/vda rw\n40 28 250:7 / " + volume.string() +
                      " rw - " + c.type + " none rw\n";

    const auto moved = platform::trash_item(item, files);
    const fs::path root = volume / (".Trash-" + uid);
    if (c.has_trash) {
      ASSERT_TRUE(moved) << moved.error();
      EXPECT_EQ(moved.value(), root / "files" / "doc.txt");
      std::ifstream info(root / "info" / "doc.txt.trashinfo");
      const std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
      // The path is recorded relative to the top of the volume, not as an absolute one. The
      // newlines on both sides make sure that a whole line matches.
      EXPECT_NE(text.find("\nPath=work/doc.txt\n"), std::string::npos) << text;
    } else {
      ASSERT_FALSE(moved);
      EXPECT_EQ(moved.error(), "the volume holding it cannot be found");
      // A refusal must leave the item where it was and must not leave an empty trash folder
      // behind.
      EXPECT_TRUE(fs::exists(item));
      EXPECT_FALSE(fs::exists(root));
    }
    // This holds for both outcomes: an item on another volume is never moved to the home trash as
    // a fallback.
    EXPECT_FALSE(fs::exists(dir.path() / "home" / ".local/share/Trash"));
  }
}

}  // namespace
