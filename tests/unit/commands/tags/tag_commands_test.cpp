// Tagging a plan and listing a tag's files: the lines, the store after each, the listing's
// order and what becomes of paths that vanished or cannot be read.
#include <gtest/gtest.h>

#include "ai_classify/tags_store.h"
#include "commands/classify/ai_tag_files.h"
#include "commands/tags/ai_tag_file_entries.h"
#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using ai_classify::ClassifyItem;
using ai_classify::ClassifyPlan;
using ai_classify::TagsDb;
using testsupport::Call;
using testsupport::write_file;
using TagLines = std::vector<std::string>;

// Gives each test a temporary home folder and a file system whose calls can be made to fail.
// Members are built in declaration order, so home_ must stand before home_env_, which takes its
// path.
class TagCommands : public testing::Test {
 protected:
  testsupport::TempDir home_{"sorvanta-tagging"};
  testsupport::ScopedEnv home_env_{"HOME", home_.path().c_str()};
  testsupport::FaultFs files_;

  std::string at(const std::string& name) const { return (home_.path() / "work" / name).string(); }
  // Reads the store anew on each call, so a check sees what the last command left there.
  TagsDb store() { return ai_classify::read_tags_db(files_); }

  // Puts tag_field into both category and tag, while the plan's map key is chosen by the test.
  // Where the two differ, the result shows which one was used.
  static ClassifyItem item(const std::string& path, const std::string& tag_field, bool is_protected = false) {
    ClassifyItem it;
    it.file_path = path;
    it.file_name = fs::path(path).filename().string();
    it.category = it.tag = tag_field;
    it.is_protected = is_protected;
    return it;
  }

  // For plans expected to succeed. A failure is recorded but does not stop the test, so the empty
  // list is returned instead of asking a failed result for its value.
  TagLines tag(const ClassifyPlan& plan) {
    auto lines = ai_classify::tag_files(plan, files_);
    EXPECT_TRUE(lines) << lines.error().to_string();
    return lines ? lines.value() : TagLines{};
  }

  // Listing can drop vanished paths from the stored tag, so this is not a pure read.
  std::vector<std::string> listed_names(const std::string& tag) {
    std::vector<std::string> names;
    for (const auto& entry : commands::tag_file_entries(tag, files_)) names.push_back(entry.name);
    return names;
  }
};

TEST_F(TagCommands, TagsByTheCategoryKeyOnceAndLeavesProtectedAndUnclassifiedAlone) {
  ClassifyPlan plan;
  // The key Invoices differs from the items' own Finance, and only the key may show up in lines
  // and store.
  plan.categories["Invoices"] = {item("/w/a.pdf", "Finance"), item("/w/b.pdf", "Finance")};
  // a.pdf appears under a second key and gets both tags; sys.dll is protected and is left out
  // although its neighbour is tagged.
  plan.categories["Shared"] = {item("/w/a.pdf", "Shared"), item("/w/sys.dll", "Shared", true)};
  // With nothing but a protected item, this category must not even leave an empty tag in the
  // store.
  plan.categories["Locked"] = {item("/w/lib.so", "Locked", true)};
  plan.unclassified = {item("/w/u.txt", "x")};
  plan.protected_items = {item("/w/p.txt", "y", true)};

  EXPECT_EQ(tag(plan), (TagLines{"a.pdf → [Invoices]", "b.pdf → [Invoices]", "a.pdf → [Shared]"}));
  EXPECT_EQ(store(), (TagsDb{{"Invoices", {"/w/a.pdf", "/w/b.pdf"}}, {"Shared", {"/w/a.pdf"}}}));

  // Already tagged: nothing new, yet the store is written again.
  const auto written = fs::last_write_time(ai_classify::tags_db_path());
  // Set back an hour so that a rewrite shows as a newer time even if both writes fall within one
  // tick of the file clock.
  fs::last_write_time(ai_classify::tags_db_path(), written - std::chrono::hours(1));
  // No lines come back because each path already has its tag; the time check below shows the write
  // still happened.
  EXPECT_EQ(tag(plan), TagLines{});
  EXPECT_EQ(fs::last_write_time(ai_classify::tags_db_path()) > written - std::chrono::hours(1), true);
  EXPECT_EQ(store().size(), 2u);
}

TEST_F(TagCommands, AFailedWriteAnswersItsErrorAndNoLines) {
  // A regular file in the folder's place makes the write fail whatever the user's rights, which
  // permission bits would not do for root.
  write_file(home_.path() / ".sorvanta/tags", "a file where the folder should be");
  ClassifyPlan plan;
  plan.categories["Work"] = {item("/w/a.pdf", "Work")};
  const auto lines = ai_classify::tag_files(plan, files_);
  // Must stop the test here, since the next line reads error(), which needs a failed result.
  ASSERT_FALSE(lines);
  EXPECT_TRUE(lines.error().to_string().starts_with("IO error: ")) << lines.error().to_string();
}

TEST_F(TagCommands, ListsByLowerCasedNameKeepingTheTagsOrderAmongEquals) {
  write_file(at("b.txt"), "bb");
  write_file(at("A.txt"), "a");
  write_file(at("sub/a.TXT"), "a");
  fs::create_directories(at("Folder"));
  // Stored as b.txt, A.txt, a.TXT, Folder. Compared in lower case the middle two are equal, so
  // A.txt stays ahead of a.TXT; a plain byte order would put Folder before a.TXT.
  ASSERT_TRUE(ai_classify::set_tag_files("Work", {at("b.txt"), at("A.txt"), at("sub/a.TXT"), at("Folder")}, files_));

  const auto entries = commands::tag_file_entries("Work", files_);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(listed_names("Work"), (std::vector<std::string>{"A.txt", "a.TXT", "b.txt", "Folder"}));
  // Index 2 is b.txt after sorting, though it was stored first; its two bytes give the size
  // checked next.
  EXPECT_EQ(entries[2].path, at("b.txt"));
  EXPECT_EQ(entries[2].size, 2u);
  EXPECT_FALSE(entries[2].is_dir);
  EXPECT_GT(entries[2].modified, 0u);
  EXPECT_EQ(entries[2].kind, "text");
  EXPECT_TRUE(entries[3].is_dir);
  EXPECT_EQ(entries[3].kind, "folder");
  // An unknown tag lists as empty, and looking it up leaves no key behind.
  EXPECT_TRUE(commands::tag_file_entries("Absent", files_).empty());
  EXPECT_EQ(store().count("Absent"), 0u);
}

TEST_F(TagCommands, VanishedPathsLeaveTheTagButUnreadableOnesStay) {
  write_file(at("kept.txt"), "k");
  write_file(at("locked.txt"), "l");
  write_file(at("plain"), "a file");
  fs::create_symlink(at("nowhere"), at("dangling"));
  // Permission denied stands for a file that may still exist, unlike the missing ones, so its path
  // must survive the listing.
  files_.fail_when(Call::Status, [this](const fs::path& path, const fs::path&) {
    return path == at("locked.txt") ? std::make_error_code(std::errc::permission_denied) : std::error_code{};
  });
  // Built from a one-character string because a literal would stop at the NUL. A call taking a C
  // string would see just kept.txt and could list that file twice.
  const std::string cut_short = at("kept.txt") + std::string(1, '\0') + "/x";
  ASSERT_TRUE(ai_classify::set_tag_files(
      "Work", {at("gone.txt"), at("kept.txt"), at("locked.txt"), at("plain/inside"), at("dangling"), cut_short},
      files_));
  ASSERT_TRUE(ai_classify::set_tag_files("Other", {at("gone.txt")}, files_));

  // One name out of six paths: three have vanished, and two cannot be examined but stay tagged.
  // The store checks below rely on this call having pruned the tag.
  EXPECT_EQ(listed_names("Work"), std::vector<std::string>{"kept.txt"});
  EXPECT_EQ(store().at("Work"), (std::vector<std::string>{at("kept.txt"), at("locked.txt"), cut_short}));
  // gone.txt is still here because listing Work prunes Work alone.
  EXPECT_EQ(store().at("Other"), std::vector<std::string>{at("gone.txt")});

  // Listing Other removes its single path, after which the emptied tag is erased rather than kept
  // with no files.
  EXPECT_EQ(listed_names("Other"), std::vector<std::string>{});
  EXPECT_EQ(store().count("Other"), 0u);
}

}  // namespace
