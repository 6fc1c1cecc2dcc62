// File-browser commands driven end to end through the real sorvanta-headless.
#include <gtest/gtest.h>

#include "support/headless_session.h"
#include "support/temp_home.h"

namespace {

using common::Json;

// Ids count up from 1 in the order the requests are listed, so answers.at(1) belongs to the first
// list_directory and answers.at(11) to the last read_text_file.
TEST(HeadlessFiles, ListingPreviewPlatformAndSorting) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.path() / "b.txt", "second");
  testsupport::write_file(dir.path() / "A.md", "# first");
  testsupport::write_file(dir.path() / ".hidden", "");
  testsupport::write_file(dir.path() / "node_modules" / "x.js", "");
  std::filesystem::create_directory(dir.path() / "Sub");
  const std::string d = dir.path().string();

  // Leaves out only `kind`, which sort_entries requires, so the request fails while its arguments
  // are read and nothing gets sorted.
  const Json entry_without_kind = {{"name", "a"}, {"path", "/a"}, {"is_dir", false}, {"size", 1}, {"modified", 1}};
  const auto answers = testsupport::run_headless({
      {"list_directory", {{"path", d}}},
      {"read_text_file", {{"path", d + "/A.md"}}},
      {"get_platform_info", Json::object()},
      {"home_dir", Json::object()},
      {"get_file_info", {{"path", d + "/Sub"}}},
      {"sort_entries",
       {{"entries", Json::array({entry_without_kind})}, {"options", {{"field", "name"}, {"ascending", true}}}}},
      {"list_directory", {{"path", d + "/missing"}}},
      {"eject_volume", {{"mountPoint", d}}},
      {"disk_info", {{"path", d}}},
      {"list_volumes", Json::object()},
      {"read_text_file", {{"path", d}}},
  });
  ASSERT_EQ(answers.size(), 11u);

  // Five entries were created but three are listed: `.hidden` and `node_modules` are left out. The
  // folder comes first although its name sorts last, then A.md before b.txt.
  const Json& listing = answers.at(1).at("ok");
  ASSERT_EQ(listing.size(), 3u);
  // The size and modification time of a folder depend on the file system and the moment, so both
  // are copied from the answer into the expected object. Each other key must match exactly, and an
  // extra key would fail the comparison.
  EXPECT_EQ(listing[0],
            Json::parse(R"({"name":"Sub","path":")" + d + R"(/Sub","is_dir":true,"size":)" +
                        std::to_string(listing[0]["size"].get<std::uint64_t>()) + R"(,"modified":)" +
                        std::to_string(listing[0]["modified"].get<std::uint64_t>()) + R"(,"kind":"folder"})"));
  EXPECT_EQ(listing[1]["name"], "A.md");
  EXPECT_EQ(listing[1]["kind"], "text");
  // The seven bytes of "# first", written without a line break.
  EXPECT_EQ(listing[1]["size"], 7);
  EXPECT_EQ(listing[2]["name"], "b.txt");

  EXPECT_EQ(answers.at(2).at("ok"), "# first");
  const Json& platform = answers.at(3).at("ok");
  EXPECT_EQ(platform["os"], "linux");
  EXPECT_EQ(platform["home"], testsupport::test_home().string());
  EXPECT_EQ(platform["quick_access"].size(), 7u);
  EXPECT_EQ(answers.at(4).at("ok"), testsupport::test_home().string());
  EXPECT_EQ(answers.at(5).at("ok")["kind"], "folder");
  EXPECT_EQ(answers.at(6).at("err"), "invalid args `entries` for command `sort_entries`: missing field `kind`");
  EXPECT_EQ(answers.at(7).at("err"), "Not found: " + d + "/missing");
  // The temporary folder exists but nothing is mounted on it, so the command refuses it before
  // there is anything to eject.
  EXPECT_EQ(answers.at(8).at("err"), "Not a mounted volume: " + d);
  // Disk size differs by machine, so only a total above zero can be expected.
  EXPECT_GT(answers.at(9).at("ok")["total"].get<std::uint64_t>(), 0u);
  EXPECT_TRUE(answers.at(10).at("ok").is_array());
  // Here the path is the folder itself: it exists, so the answer is a read error, unlike the "Not
  // found" of a missing path.
  EXPECT_EQ(answers.at(11).at("err"), "IO error: Is a directory");
}

}  // namespace
