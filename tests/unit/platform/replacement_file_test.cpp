// The hidden temporaries of whole-file writes: which leftovers a write removes, and that a
// writer in another process never takes the temporary of one being written.
#include "platform/replacement_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/folder_names.h"
#include "support/temp_home.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::names_in;
using testsupport::TempDir;
using testsupport::write_file;

// A write of out.zip removes only its own leftovers: regular files named for out.zip that this
// user owns and no writer holds.
TEST(ReplacementFile, AWriteRemovesOnlyLeftoversOfItsOwnFileThatThisUserOwns) {
  TempDir dir;
  struct Planted {
    const char* name;
    bool removed;
  };
  const Planted planted[] = {
      {".out.zip.sorvanta-Ab12Cd", true},     // a killed write of out.zip
      {".notes.txt.sorvanta-abc123", false},  // a user's own file of that form
      {".other.zip.sorvanta-Ef34Gh", false},  // a leftover of another archive
      {".out.zip.sorvanta-Gh56Ij", false},    // another user's (when the test may give it away)
      {".out.zip.sorvanta-Kl78Mn", false},    // held by a writer
      {".out.zip.sorvanta-Toolong", false},   // not of the form
      {"out.zip.sorvanta-Op90Qr", false},     // not hidden
  };
  for (const auto& [name, removed] : planted) write_file(dir.path() / name, name);
  const bool may_give_away = ::chown((dir.path() / ".out.zip.sorvanta-Gh56Ij").c_str(), 65534, 65534) == 0;
  const int held = ::open((dir.path() / ".out.zip.sorvanta-Kl78Mn").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  fs::create_symlink("out.zip", dir.path() / ".out.zip.sorvanta-Qr12St");

  auto file = ReplacementFile::create(dir.path() / "out.zip");
  ASSERT_TRUE(file) << file.error().message();
  const auto left = names_in(dir.path());
  ::close(held);
  for (const auto& [name, removed] : planted) {
    if (std::string(name) == ".out.zip.sorvanta-Gh56Ij" && !may_give_away) continue;
    EXPECT_EQ(left.count(name) == 0, removed) << name;
  }
  EXPECT_EQ(left.count(".out.zip.sorvanta-Qr12St"), 1u);
}

// Two processes write one file over and over: each temporary a writer holds is still its own
// at its name when `create` answers (no clean-up of the other removed it before its lock), in
// both ways of making it.
TEST(ReplacementFile, AWriterInAnotherProcessNeverTakesATemporaryBeingMade) {
  for (const NewTemporary how : {NewTemporary::UnnamedFirst, NewTemporary::NamedOnly}) {
    TempDir dir;
    const fs::path path = dir.path() / "shared.zip";
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      for (;;) (void)ReplacementFile::create(path, how);  // made and dropped at once, until killed
    }
    int taken = 0;
    int failed = 0;
    for (int i = 0; i < 3000; ++i) {
      auto file = ReplacementFile::create(path, how);
      if (!file) {
        ++failed;
        continue;
      }
      struct stat named {};
      const bool own = ::lstat(file.value().temporary_path().c_str(), &named) == 0 &&
                       named.st_ino == file.value().temporary_status().st_ino &&
                       named.st_dev == file.value().temporary_status().st_dev;
      if (!own) ++taken;
    }
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    EXPECT_EQ(taken, 0) << static_cast<int>(how);
    EXPECT_EQ(failed, 0) << static_cast<int>(how);
  }
}

}  // namespace
}  // namespace platform
