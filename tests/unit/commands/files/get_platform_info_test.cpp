/*
 * Checks where the home folder comes from and what the file browser is told about the platform:
 * its name, separator and quick access folders. The tests that depend on the environment use a
 * fixture which changes HOME, USERPROFILE and XDG_CONFIG_HOME and restores them, because these
 * belong to the whole process. They read through the host file system; the macOS test instead
 * hands its home folder and names straight to platform_info_for, so it needs no Mac. The last test
 * compares two ways of writing the same record as JSON.
 */
#include "commands/files/get_platform_info.h"
#include "commands/files/home_dir.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "platform/names.h"
#include "support/json_records.h"
#include "support/temp_home.h"

namespace {

// Sets HOME and USERPROFILE for one test and puts the previous values back afterwards.
class HomeVariables : public testing::Test {
 protected:
  // XDG_CONFIG_HOME is removed after being saved, so that a setting of the user running the tests
  // cannot lead to another user-dirs.dirs file.
  void SetUp() override {
    saved_home_ = get("HOME");
    saved_profile_ = get("USERPROFILE");
    saved_config_ = get("XDG_CONFIG_HOME");
    set("XDG_CONFIG_HOME", std::nullopt);
  }
  // GoogleTest calls this after a failed assertion too, so a failing test does not pass its HOME
  // on to the next one. A variable that was unset before is unset again, not left empty.
  void TearDown() override {
    set("HOME", saved_home_);
    set("USERPROFILE", saved_profile_);
    set("XDG_CONFIG_HOME", saved_config_);
  }
  static std::optional<std::string> get(const char* name) {
    // The text is copied into a string at once: a later setenv or unsetenv may invalidate the
    // pointer that getenv returned.
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      // Unset and empty are different cases for home_dir: an empty HOME is used as it is, an unset
      // one gives way to USERPROFILE.
      unsetenv(name);
    }
  }

 private:
  std::optional<std::string> saved_home_, saved_profile_, saved_config_;
};

struct HomeCase {
  std::optional<std::string> home;
  std::optional<std::string> profile;
  std::optional<std::string> expected;  // home_dir's answer; nothing for the error
};

TEST_F(HomeVariables, HomeDirFromHomeThenUserProfile) {
  // HOME wins over USERPROFILE, but a value that is not valid Unicode is passed over as if it were
  // unset. With no second variable to fall back on, that becomes the error.
  const HomeCase cases[] = {
      {"/home/ann", "/profiles/ann", "/home/ann"},
      {std::nullopt, "/profiles/ann", "/profiles/ann"},
      {"", "/profiles/ann", ""},                         // an empty HOME counts as set
      {"/home/\xff", "/profiles/ann", "/profiles/ann"},  // not valid Unicode: skipped
      {"/home/\xff", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    set("HOME", c.home);
    set("USERPROFILE", c.profile);
    const auto got = commands::home_dir();
    if (c.expected) {
      ASSERT_TRUE(got) << *c.expected;
      EXPECT_EQ(got.value(), *c.expected);
      EXPECT_EQ(commands::get_platform_info(platform::host_file_system()).home, *c.expected);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().to_string(), "Cannot get home directory");
      const auto info = commands::get_platform_info(platform::host_file_system());
      // home_dir fails here while get_platform_info still answers, with the root as home. The
      // entries are then joined as "/Desktop", without a doubled separator.
      EXPECT_EQ(info.home, "/");
      EXPECT_EQ(info.quick_access[1].path, "/Desktop");
    }
  }
}

TEST_F(HomeVariables, PlatformInfoWithTheSevenQuickAccessEntries) {
  set("HOME", "/home/ann");
  const auto json = common::Json(commands::get_platform_info(platform::host_file_system()));
  const auto want = common::Json::parse(R"({
    "os": "linux", "is_mobile": false, "home": "/home/ann", "separator": "/",
    "quick_access": [
      {"label": "Home", "icon_type": "home", "path": "/home/ann"},
      {"label": "Desktop", "icon_type": "desktop", "path": "/home/ann/Desktop"},
      {"label": "Documents", "icon_type": "documents", "path": "/home/ann/Documents"},
      {"label": "Downloads", "icon_type": "downloads", "path": "/home/ann/Downloads"},
      {"label": "Pictures", "icon_type": "pictures", "path": "/home/ann/Pictures"},
      {"label": "Music", "icon_type": "music", "path": "/home/ann/Music"},
      {"label": "Videos", "icon_type": "movies", "path": "/home/ann/Videos"}]})");
  EXPECT_EQ(common::dump_json(json), common::dump_json(want));  // keys in this order too
  // Ties the expected "os" above to the host's name table, so the test holds on Linux.
  EXPECT_EQ(platform::kHost.os, "linux");
}

// A desktop in another language names its folders in ~/.config/user-dirs.dirs; a folder it
// does not name keeps its usual name under the home folder.
TEST_F(HomeVariables, QuickAccessPathsFromTheUserDirsFile) {
  testsupport::TempDir home;
  const std::string h = home.path().string();
  set("HOME", h);
  // The file leaves out the download folder, which must keep its default name, and gives music an
  // absolute path outside the home folder, which must be taken unchanged. Labels stay English; the
  // paths alone follow the file.
  testsupport::write_file(home.path() / ".config" / "user-dirs.dirs",
                          "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                          "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                          "XDG_PICTURES_DIR=\"$HOME/图片\"\n"
                          "XDG_MUSIC_DIR=\"/srv/music\"\n"
                          "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
  const auto info = commands::get_platform_info(platform::host_file_system());
  const std::vector<commands::QuickAccessEntry> want = {
      {"Home", "home", h},
      {"Desktop", "desktop", h + "/Schreibtisch"},
      {"Documents", "documents", h + "/Dokumente"},
      {"Downloads", "downloads", h + "/Downloads"},
      {"Pictures", "pictures", h + "/图片"},
      {"Music", "music", "/srv/music"},
      {"Videos", "movies", h + "/Filme"},
  };
  EXPECT_EQ(info.quick_access, want) << common::dump_json(common::Json(info.quick_access));

  testsupport::write_file(home.path() / "cfg" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
  set("XDG_CONFIG_HOME", h + "/cfg");
  const auto from_config_home = commands::get_platform_info(platform::host_file_system());
  // The file under .config still names Schreibtisch, but XDG_CONFIG_HOME replaces that folder
  // instead of adding to it, so Desktop returns to its default.
  EXPECT_EQ(from_config_home.quick_access[1].path, h + "/Desktop");
  EXPECT_EQ(from_config_home.quick_access[3].path, h + "/Téléchargements");
}

TEST(PlatformInfoFor, MacosNameAndJoining) {
  // The trailing separator is kept in the home path itself, yet adds no second one when a folder
  // is joined: "/Users/ann/" and "Movies" give "/Users/ann/Movies".
  const auto mac = commands::platform_info_for(std::filesystem::path("/Users/ann/"), platform::kMacosNames, {});
  EXPECT_EQ(mac.os, "macos");
  EXPECT_FALSE(mac.is_mobile);
  EXPECT_EQ(mac.home, "/Users/ann/");
  EXPECT_EQ(mac.quick_access[0].path, "/Users/ann/");
  EXPECT_EQ(mac.quick_access[6], (commands::QuickAccessEntry{"Movies", "movies", "/Users/ann/Movies"}));
  // Without a home folder the list still has its seven entries, all based on the root.
  const auto none = commands::platform_info_for(std::nullopt, platform::kMacosNames, {});
  EXPECT_EQ(none.home, "/");
  ASSERT_EQ(none.quick_access.size(), 7u);
  EXPECT_EQ(none.quick_access[0].path, "/");
  EXPECT_EQ(none.quick_access[3].path, "/Downloads");
}

TEST(PlatformInfoRecord, DirectTextIsTheTreeDumpByteForByte) {
  // The record can be written straight to text or by way of a JSON tree; both must give the same
  // bytes, or the answer would depend on the route taken.
  testsupport::expect_direct_text_is_tree_dump(
      commands::PlatformInfo{"linux", false, "/home/u", "/", {{"Home", "home", "/home/u"}}});
}

}  // namespace
