/*
 * Runs the home lookup under several HOME and USERPROFILE pairs: HOME wins when set, one that is
 * not valid Unicode gives way to the profile, and with neither set there is no home.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "services/home.h"

TEST(DirsHome, HomeThenUserProfileWhenSetAndValidUnicode) {
  const std::string saved = std::getenv("HOME");
  struct Case {
    const char* home;
    const char* profile;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"/home/a", "/profile", "/home/a"},     {"", "/profile", ""},  // an empty HOME counts as set
      {"/home/\xFF", "/profile", "/profile"}, {nullptr, "/profile", "/profile"},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    // A null entry removes the variable, which is a different case from an empty one.
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    c.profile ? setenv("USERPROFILE", c.profile, 1) : unsetenv("USERPROFILE");
    const auto home = commands::dirs_home();
    EXPECT_EQ(home ? std::optional<std::string>(home->native()) : std::nullopt, c.expected);
  }
  setenv("HOME", saved.c_str(), 1);
  unsetenv("USERPROFILE");
}
