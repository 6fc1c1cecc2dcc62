#include <gtest/gtest.h>

#include "updater/manifest.h"

namespace {

TEST(UpdaterManifest, ReadsThePlatformsPackage) {
  const char* text = R"({"version":"1.2.0","notes":"Faster search","pub_date":"2026-12-01T10:00:00Z",
    "platforms":{"linux-aarch64":{"url":"https://u.example/arm","signature":"S1"},
                 "linux-x86_64":{"url":"https://u.example/x64","signature":"S2"}}})";
  auto release = updater::parse_manifest(text, "linux-x86_64");
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release.value().version, "1.2.0");
  EXPECT_EQ(release.value().notes, "Faster search");
  EXPECT_EQ(release.value().date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(release.value().url, "https://u.example/x64");
  EXPECT_EQ(release.value().signature, "S2");
  EXPECT_EQ(release.value().raw.at("version"), "1.2.0");
}

TEST(UpdaterManifest, ReadsATopLevelPackageWithoutNotes) {
  auto release = updater::parse_manifest(R"({"version":"2.0.0","url":"https://u.example/p","signature":"S"})",
                                         "linux-x86_64");
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release.value().url, "https://u.example/p");
  EXPECT_FALSE(release.value().notes.has_value());
  EXPECT_FALSE(release.value().date.has_value());
}

TEST(UpdaterManifest, RefusesManifestsThatCannotBeInstalled) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"not json", "the update manifest is not a JSON object"},
      {"[1]", "the update manifest is not a JSON object"},
      {R"({"platforms":{}})", "the update manifest has no version"},
      {R"({"version":1,"url":"https://a","signature":"S"})", "the update manifest has no version"},
      {R"({"version":"1.0.0","platforms":{"darwin-aarch64":{"url":"https://a","signature":"S"}}})",
       "the update manifest has no package for linux-x86_64"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://a"}}})",
       "the update manifest's package for linux-x86_64 lacks its url or signature"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"http://a/p","signature":"S"}}})",
       "the update package URL http://a/p is not HTTPS"},
  };
  for (const auto& c : cases) {
    auto release = updater::parse_manifest(c.text, "linux-x86_64");
    ASSERT_FALSE(release) << c.text;
    EXPECT_EQ(release.error(), c.expected) << c.text;
  }
}

}  // namespace
