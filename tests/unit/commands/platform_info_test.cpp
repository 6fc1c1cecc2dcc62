/*
 * Checks how the home directory is picked from the environment and how the platform info is built
 * on top of it. The fixture changes HOME and USERPROFILE for the whole process, so its tests rely
 * on SetUp saving both before a row is applied. Each row is checked through home_dir and
 * get_platform_info, which answers with "/" where home_dir fails. platform_info_for takes the home
 * path and system name as arguments, which lets the macOS case run without touching the
 * environment.
 */
#include "commands/files/get_platform_info.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/names.h"

namespace {

// Sets HOME and USERPROFILE for one test and puts the previous values back afterwards.
class HomeVariables : public testing::Test {
 protected:
  void SetUp() override {
    saved_home_ = get("HOME");
    saved_profile_ = get("USERPROFILE");
  }
  void TearDown() override {
    set("HOME", saved_home_);
    set("USERPROFILE", saved_profile_);
  }
  static std::optional<std::string> get(const char* name) {
    // The value is copied at once, since a later setenv or unsetenv may invalidate the pointer
    // that getenv returned.
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  // No value removes the variable instead of setting it to "", because an unset HOME and an empty
  // one lead to different answers.
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::optional<std::string> saved_home_, saved_profile_;
};

struct HomeCase {
  std::optional<std::string> home;
  std::optional<std::string> profile;
  std::optional<std::string> expected;  // home_dir's answer; nothing for the error
};

TEST_F(HomeVariables, HomeDirFromHomeThenUserProfile) {
  const HomeCase cases[] = {
      {"/home/ann", "/profiles/ann", "/home/ann"},
      {std::nullopt, "/profiles/ann", "/profiles/ann"},
      {"", "/profiles/ann", ""},                   // an empty HOME counts as set
      {"/home/\xff", "/profiles/ann", "/profiles/ann"},  // not valid Unicode: skipped
      {"/home/\xff", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    set("HOME", c.home);
    set("USERPROFILE", c.profile);
    const auto got = commands::home_dir();
    if (c.expected) {
      // A failed assertion leaves the test body, so later rows are not run, but TearDown still
      // restores the variables.
      ASSERT_TRUE(got) << *c.expected;
      EXPECT_EQ(got.value(), *c.expected);
      EXPECT_EQ(commands::get_platform_info().home, *c.expected);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().to_string(), "Cannot get home directory");
      const auto info = commands::get_platform_info();
      EXPECT_EQ(info.home, "/");
      // Joining onto the "/" fallback must not give "//Desktop".
      EXPECT_EQ(info.quick_access[1].path, "/Desktop");
    }
  }
}

TEST_F(HomeVariables, PlatformInfoWithTheSevenQuickAccessEntries) {
  set("HOME", "/home/ann");
  const auto json = common::Json(commands::get_platform_info());
  const auto want = common::Json::parse(R"({
    "os": "linux", "is_mobile": false, "home": "/home/ann", "separator": "/",
    "quick_access": [
      {"label": "Home", "icon_type": "home", "path": "/home/ann"},
      {"label": "Desktop", "icon_type": "desktop", "path": "/home/ann/Desktop"},
      {"label": "Documents", "icon_type": "documents", "path": "/home/ann/Documents"},
      {"label": "Downloads", "icon_type": "downloads", "path": "/home/ann/Downloads"},
      {"label": "Pictures", "icon_type": "pictures", "path": "/home/ann/Pictures"},
      {"label": "Music", "icon_type": "music", "path": "/home/ann/Music"},
      {"label": "Movies", "icon_type": "movies", "path": "/home/ann/Movies"}]})");
  EXPECT_EQ(common::dump_json(json), common::dump_json(want));  // keys in this order too
  EXPECT_EQ(platform::kHost.os, "linux");
}

TEST(PlatformInfoFor, MacosNameAndJoining) {
  // The trailing slash survives in home and in the first entry, yet joining adds no second one:
  // "/Users/ann/" with Movies gives "/Users/ann/Movies".
  const auto mac = commands::platform_info_for(std::filesystem::path("/Users/ann/"), platform::kMacosNames.os);
  EXPECT_EQ(mac.os, "macos");
  EXPECT_FALSE(mac.is_mobile);
  EXPECT_EQ(mac.home, "/Users/ann/");
  EXPECT_EQ(mac.quick_access[0].path, "/Users/ann/");
  EXPECT_EQ(mac.quick_access[6].path, "/Users/ann/Movies");
  const auto none = commands::platform_info_for(std::nullopt, platform::kMacosNames.os);
  EXPECT_EQ(none.home, "/");
  // Stops here on a wrong count, before the entries are indexed.
  ASSERT_EQ(none.quick_access.size(), 7u);
  EXPECT_EQ(none.quick_access[0].path, "/");
  EXPECT_EQ(none.quick_access[3].path, "/Downloads");
}

}  // namespace
