// A private home folder for the trash tests: HOME and the home trash point into it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/trash/list_trash.h"
#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace trashtest {

namespace fs = std::filesystem;

class TrashFixture : public testing::Test {
 protected:
  testsupport::TempDir home_{"sorvanta-trash"};
  testsupport::ScopedEnv home_env_{"HOME", home_.path().c_str()};
  testsupport::ScopedEnv data_env_{"XDG_DATA_HOME", nullptr};
  // The host's file system with a mount table that lists no volume: emptying through it reaches
  // the home trash alone, never the trash folders on the machine's own volumes.
  testsupport::FaultFs home_trash_only_;

  TrashFixture() { home_trash_only_.mountinfo = ""; }

  fs::path trash() const { return home_.path() / ".local/share/Trash"; }
  fs::path trash_files() const { return trash() / "files"; }
  fs::path trash_info() const { return trash() / "info"; }
  fs::path journal() const { return home_.path() / ".sorvanta/trash_journal.json"; }
  // A path in the work folder beside the trash.
  std::string at(const std::string& name) const { return (home_.path() / "work" / name).string(); }

  // The listing's items in the home trash (volume trashes of the machine left out).
  std::vector<commands::TrashEntry> listed() const {
    auto items = commands::trash_native::list_trash(platform::host_file_system());
    EXPECT_TRUE(items) << items.error().to_string();
    std::vector<commands::TrashEntry> mine;
    if (!items) return mine;
    for (auto& item : items.value()) {
      if (item.trash_path.starts_with(trash_files().string())) mine.push_back(std::move(item));
    }
    return mine;
  }
};

}  // namespace trashtest
