/*
 * Turns update manifests given as JSON text into a release for one named platform, or into an
 * error message, and compares both. The package's URL and signature come from the platform's entry
 * under "platforms" or, in the flat form, from the top level. Everything runs on string literals,
 * so no test touches the network or a file.
 */
#include <gtest/gtest.h>

#include "updater/manifest.h"

namespace {

TEST(UpdaterManifest, ReadsThePlatformsPackage) {
  // The wanted platform is listed second, so taking the first entry would fail.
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
}

TEST(UpdaterManifest, ReadsATopLevelPackageWithoutNotes) {
  auto release = updater::parse_manifest(R"({"version":"2.0.0","url":"https://u.example/p","signature":"S"})",
                                         "linux-x86_64");
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release.value().url, "https://u.example/p");
  // Missing members stay empty optionals, which callers can tell from empty strings.
  EXPECT_FALSE(release.value().notes.has_value());
  EXPECT_FALSE(release.value().date.has_value());
}

// The version is checked before the package: a manifest with neither reports the version. A
// version that is a number counts as missing.
TEST(UpdaterManifest, RefusesManifestsThatCannotBeInstalled) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"not json", "the update manifest cannot be read: [json.exception.parse_error.101] parse error"},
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
    // Only the start is compared, because the JSON library appends details of its own to a parse
    // error.
    EXPECT_EQ(release.error().rfind(c.expected, 0), 0u) << release.error();
  }
}

// Members the updater does not use are read with the same bound as everything else.
TEST(UpdaterManifest, ReadsWithABoundedDepth) {
  // The object is left open here; the loop adds the nested value and the closing brace.
  const std::string head = R"({"version":"1.2.0","url":"https://u.example/p","signature":"S","extra":)";
  const struct {
    // The surrounding object counts as a level: 127 arrays make 128 levels and pass, 128 arrays
    // make 129 and are refused.
    std::size_t depth;
    bool read;
  } cases[] = {{1, true}, {127, true}, {128, false}, {100'000, false}};
  for (const auto& c : cases) {
    auto release = updater::parse_manifest(head + std::string(c.depth, '[') + std::string(c.depth, ']') + "}",
                                           "linux-x86_64");
    EXPECT_EQ(bool(release), c.read) << c.depth;
    if (!release) {
      // The extreme depth must give the same message as the first refused one, not exhaust the
      // stack.
      EXPECT_EQ(release.error(), "the update manifest cannot be read: JSON nests deeper than 128 levels");
    }
  }
}

// A key given twice keeps its last value, as before.
TEST(UpdaterManifest, ARepeatedKeyKeepsItsLastValue) {
  // The older version stands first, so keeping the first value would give 1.0.0.
  auto release = updater::parse_manifest(
      R"({"version":"1.0.0","version":"1.2.0","url":"https://u.example/p","signature":"S"})", "linux-x86_64");
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release.value().version, "1.2.0");
}

}  // namespace
