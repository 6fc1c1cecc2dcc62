/*
 * Turns locale names into language tags and picks the environment variable that decides the
 * language. The conversion is tested alone first, then through a lookup function passed in by the
 * caller, so the real environment is neither read nor changed.
 */
#include "platform/locale.h"

#include <map>

#include <gtest/gtest.h>

TEST(PreferredLanguage, LocaleNamesBecomeLanguageTags) {
  struct Case {
    const char* locale;
    std::optional<std::string> tag;
  };
  const Case cases[] = {
      {"zh_CN.UTF-8", "zh-CN"},
      {"en_US.UTF-8", "en-US"},
      {"de_DE@euro", "de-DE"},
      {"ja_JP.eucJP", "ja-JP"},
      {"fr", "fr"},
      {"C", std::nullopt},
      {"C.UTF-8", std::nullopt},
      {"POSIX", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::locale_to_language_tag(c.locale), c.tag) << c.locale;
}

TEST(PreferredLanguage, VariablesInOrderOfPrecedence) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::optional<std::string> tag;
  };
  // An empty LANGUAGE is passed over, while LC_ALL=C ends the search without a language even
  // though LANG names German. From the list ko_KR:en the first entry is taken.
  const Case cases[] = {
      {{{"LANGUAGE", "ko_KR:en"}, {"LANG", "de_DE.UTF-8"}}, "ko-KR"},
      {{{"LANGUAGE", ""}, {"LC_ALL", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "es-ES"},
      {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "ja-JP"},
      {{{"LANG", "zh_TW.UTF-8"}}, "zh-TW"},
      {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Behaves like the C getenv: null for an unset name, otherwise a pointer into the map, valid
    // as long as the case lives.
    auto getenv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(platform::preferred_language(getenv), c.tag);
  }
}
