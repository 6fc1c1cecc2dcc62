// Tagging a plan: the lines and the store after each.
#include "commands/classify/ai_tag_files.h"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/tags_home.h"

namespace {

namespace fs = std::filesystem;
using ai_classify::ClassifyItem;
using ai_classify::ClassifyPlan;
using ai_classify::TagsDb;
using testsupport::write_file;
using TagLines = std::vector<std::string>;

class AiTagFiles : public testsupport::TagsHome {
 protected:
  // One `tag_field` value fills both category and tag. The name is the last part of the path, so
  // `/w/a.pdf` gives `a.pdf`, the form the answered lines use.
  static ClassifyItem item(const std::string& path, const std::string& tag_field, bool is_protected = false) {
    ClassifyItem it;
    it.file_path = path;
    it.file_name = fs::path(path).filename().string();
    it.category = it.tag = tag_field;
    it.is_protected = is_protected;
    return it;
  }

  // A failed call is recorded as a test failure and answered with an empty list, so the caller's
  // comparison still runs instead of reading a value that is not there.
  TagLines tag(const ClassifyPlan& plan) {
    auto lines = ai_classify::ai_tag_files(plan, files_);
    EXPECT_TRUE(lines) << lines.error().to_string();
    return lines ? lines.value() : TagLines{};
  }
};

TEST_F(AiTagFiles, TagsByTheCategoryKeyOnceAndLeavesProtectedAndUnclassifiedAlone) {
  ClassifyPlan plan;
  // The items carry Finance while the map key is Invoices, so the results below show which of the
  // two becomes the tag.
  plan.categories["Invoices"] = {item("/w/a.pdf", "Finance"), item("/w/b.pdf", "Finance")};
  // a.pdf stands under a second key and gets that tag too, while the protected sys.dll beside it
  // is passed over.
  plan.categories["Shared"] = {item("/w/a.pdf", "Shared"), item("/w/sys.dll", "Shared", true)};
  // A key with nothing but protected items must leave no entry of its own in the store, not even
  // an empty one.
  plan.categories["Locked"] = {item("/w/lib.so", "Locked", true)};
  plan.unclassified = {item("/w/u.txt", "x")};
  plan.protected_items = {item("/w/p.txt", "y", true)};

  EXPECT_EQ(tag(plan), (TagLines{"a.pdf → [Invoices]", "b.pdf → [Invoices]", "a.pdf → [Shared]"}));
  EXPECT_EQ(store(), (TagsDb{{"Invoices", {"/w/a.pdf", "/w/b.pdf"}}, {"Shared", {"/w/a.pdf"}}}));

  // Already tagged: nothing new, yet the store is written again.
  const auto written = fs::last_write_time(ai_classify::tags_db_path());
  // Setting the time back an hour makes a rewrite visible even where file times are too coarse to
  // tell two quick writes apart.
  fs::last_write_time(ai_classify::tags_db_path(), written - std::chrono::hours(1));
  EXPECT_EQ(tag(plan), TagLines{});
  EXPECT_EQ(fs::last_write_time(ai_classify::tags_db_path()) > written - std::chrono::hours(1), true);
  EXPECT_EQ(store().size(), 2u);
}

TEST_F(AiTagFiles, AFailedWriteAnswersItsErrorAndNoLines) {
  // A regular file on this path keeps the folder from being created, which forces the write to
  // fail.
  write_file(home_.path() / ".sorvanta/tags", "a file where the folder should be");
  ClassifyPlan plan;
  plan.categories["Work"] = {item("/w/a.pdf", "Work")};
  const auto lines = ai_classify::ai_tag_files(plan, files_);
  ASSERT_FALSE(lines);
  EXPECT_TRUE(lines.error().to_string().starts_with("IO error: ")) << lines.error().to_string();
}

}  // namespace
