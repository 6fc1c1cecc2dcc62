// Listing a tag's files: the listing's order and what becomes of paths that vanished or
// cannot be read.
#include "commands/tags/ai_tag_file_entries.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/tags_home.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Call;
using testsupport::write_file;

// Adds one helper to the base fixture; at(), files_ and store() are not declared here but come
// from TagsHome.
class AiTagFileEntries : public testsupport::TagsHome {
 protected:
  // Runs the real listing, so a call can also rewrite the tag in the store; checks of the store
  // depend on whether they stand before or after it.
  std::vector<std::string> listed_names(const std::string& tag) {
    std::vector<std::string> names;
    for (const auto& entry : commands::ai_tag_file_entries(tag, files_)) names.push_back(entry.name);
    return names;
  }
};

TEST_F(AiTagFileEntries, ListsByLowerCasedNameKeepingTheTagsOrderAmongEquals) {
  write_file(at("b.txt"), "bb");
  write_file(at("A.txt"), "a");
  write_file(at("sub/a.TXT"), "a");
  fs::create_directories(at("Folder"));
  // The stored order differs from the listed one. Lower-cased, the names are b.txt, a.txt, a.txt
  // and folder, so A.txt and a.TXT tie and keep their stored order, and b.txt lands at index 2.
  ASSERT_TRUE(ai_classify::set_tag_files("Work", {at("b.txt"), at("A.txt"), at("sub/a.TXT"), at("Folder")}, files_));

  const auto entries = commands::ai_tag_file_entries("Work", files_);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(listed_names("Work"), (std::vector<std::string>{"A.txt", "a.TXT", "b.txt", "Folder"}));
  EXPECT_EQ(entries[2].path, at("b.txt"));
  EXPECT_EQ(entries[2].size, 2u);
  EXPECT_FALSE(entries[2].is_dir);
  EXPECT_GT(entries[2].modified, 0u);
  EXPECT_EQ(entries[2].kind, "text");
  EXPECT_TRUE(entries[3].is_dir);
  EXPECT_EQ(entries[3].kind, "folder");
  // Asking for an unknown tag gives an empty list and must not create its key in the store.
  EXPECT_TRUE(commands::ai_tag_file_entries("Absent", files_).empty());
  EXPECT_EQ(store().count("Absent"), 0u);
}

TEST_F(AiTagFileEntries, VanishedPathsLeaveTheTagButUnreadableOnesStay) {
  write_file(at("kept.txt"), "k");
  write_file(at("locked.txt"), "l");
  write_file(at("plain"), "a file");
  fs::create_symlink(at("nowhere"), at("dangling"));
  // Only locked.txt fails, with an error that does not say the file is gone; the empty code leaves
  // other paths alone.
  files_.fail_when(Call::Status, [this](const fs::path& path, const fs::path&) {
    return path == at("locked.txt") ? std::make_error_code(std::errc::permission_denied) : std::error_code{};
  });
  // The NUL is added as a counted string because a literal would end at it. Cut at the NUL, this
  // path would read as the existing kept.txt.
  const std::string cut_short = at("kept.txt") + std::string(1, '\0') + "/x";
  ASSERT_TRUE(ai_classify::set_tag_files(
      "Work", {at("gone.txt"), at("kept.txt"), at("locked.txt"), at("plain/inside"), at("dangling"), cut_short},
      files_));
  ASSERT_TRUE(ai_classify::set_tag_files("Other", {at("gone.txt")}, files_));

  // This listing is also what prunes the store, so it must run before the two checks below.
  EXPECT_EQ(listed_names("Work"), std::vector<std::string>{"kept.txt"});
  // Dropped are gone.txt, plain/inside (its parent is a file) and dangling (its target is
  // missing). The unreadable path and the one with the NUL stay, though neither is listed.
  EXPECT_EQ(store().at("Work"), (std::vector<std::string>{at("kept.txt"), at("locked.txt"), cut_short}));
  EXPECT_EQ(store().at("Other"), std::vector<std::string>{at("gone.txt")});

  // Only now does Other lose gone.txt, and with its last path the tag itself goes.
  EXPECT_EQ(listed_names("Other"), std::vector<std::string>{});
  EXPECT_EQ(store().count("Other"), 0u);
}

}  // namespace
