// The five scans answer through the real `sorvanta-headless`.
#include <gtest/gtest.h>

#include "support/headless_session.h"
#include "support/temp_home.h"

using common::Json;

// Two text files with the same content and one image are enough to give each scan a distinct,
// countable result.
TEST(HeadlessScans, EachScanAnswersItsSummary) {
  testsupport::TempDir dir;
  const std::string d = dir.path().string();
  testsupport::write_file(dir.path() / "notes/a.txt", "an Invoice line\n");
  testsupport::write_file(dir.path() / "notes/b.txt", "an Invoice line\n");
  testsupport::write_file(dir.path() / "pic.jpg", "jpeg");

  const auto answers = testsupport::run_headless({
      {"search_files", {{"searchId", 1}, {"root", d}, {"options", {{"pattern", "*.txt"}, {"include_hidden", false}}}}},
      {"search_file_content", {{"taskId", 2}, {"root", d}, {"pattern", "invoice"}}},
      {"list_files_by_kind", {{"taskId", 3}, {"roots", Json::array({d})}, {"kinds", Json::array({"image"})}}},
      {"find_duplicates", {{"taskId", 4}, {"root", d}}},
      {"analyze_storage", {{"root", d}}},
      {"analyze_storage", Json::object()},
  });
  EXPECT_EQ(answers.at(1).at("ok"), (Json{{"total", 2}, {"cancelled", false}}));
  // The pattern is in lower case and the files say "Invoice", so two hits show that the content
  // search ignores case.
  EXPECT_EQ(answers.at(2).at("ok"), (Json{{"total", 2}, {"cancelled", false}}));
  EXPECT_EQ(answers.at(3).at("ok"), (Json{{"total", 1}, {"cancelled", false}}));
  // The two equal text files form one group; groups are counted here, not files.
  EXPECT_EQ(answers.at(4).at("ok"), (Json{{"total_groups", 1}, {"cancelled", false}}));
  // Two text files of 16 bytes and an image of 4 bytes: 16 + 16 + 4 = 36.
  EXPECT_EQ(answers.at(5).at("ok").at("total_analyzed"), 36);
  EXPECT_EQ(answers.at(5).at("ok").at("largest_files").size(), 3u);
  // Without a root the command answers an error and does not fall back to some default folder.
  EXPECT_EQ(answers.at(6).at("err"), "analyze_storage: no scan root specified");
}
