// The tags store: its exact text, the rules of each change, colours, and that neither a
// damaged file nor overlapping writers lose tags.
#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

#include "ai_classify/tags_store.h"
#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using ai_classify::TagsDb;
using testsupport::read_file;
using testsupport::write_file;

// Each test gets a new fixture, so it starts with an empty home folder and no tags file. The order
// of the members matters: home_env_ is built from the path of home_, and members are destroyed in
// reverse, so the folder outlives the variable that points to it.
class TagsStore : public testing::Test {
 protected:
  testsupport::TempDir home_{"sorvanta-tags"};
  testsupport::ScopedEnv home_env_{"HOME", home_.path().c_str()};
  testsupport::FaultFs log_;  // keeps the store's log lines

  // Spelled out by hand and not taken from tags_db_path(), so the tests would notice if the store
  // moved its file.
  fs::path file() const { return home_.path() / ".sorvanta/tags/tags.json"; }
};

TEST_F(TagsStore, LivesUnderTheHomeFolder) {
  EXPECT_EQ(ai_classify::tags_db_path(), file());
  // These two stand in front of the fixture's HOME until the test ends. With neither variable to
  // go by, the store falls back to /tmp.
  testsupport::ScopedEnv no_home("HOME", nullptr);
  testsupport::ScopedEnv no_profile("USERPROFILE", nullptr);
  EXPECT_EQ(ai_classify::tags_db_path(), fs::path("/tmp/.sorvanta/tags/tags.json"));
}

TEST_F(TagsStore, WritesTheExactTextAndReadsItBack) {
  // 空 is listed before 照片 here, but the text below has it last. Names are written in the byte
  // order of their UTF-8 form, and E7 85 (照) sorts before E7 A9 (空).
  const TagsDb db{{"Work", {"/a/x.txt", "/b/\"q\".txt"}}, {"空", {}}, {"照片", {"/p/猫.jpg"}}};
  ASSERT_TRUE(ai_classify::write_tags_db(db, platform::host_file_system()));
  // The comparison covers every byte: two spaces per level, an empty list kept on one line, quotes
  // escaped, slashes and non-ASCII names left as they are, and no newline at the end.
  EXPECT_EQ(read_file(file()), R"({
  "Work": [
    "/a/x.txt",
    "/b/\"q\".txt"
  ],
  "照片": [
    "/p/猫.jpg"
  ],
  "空": []
})");
  EXPECT_EQ(ai_classify::read_tags_db(log_), db);
  // An empty store overwrites the file with an empty object; the file is not deleted.
  ASSERT_TRUE(ai_classify::write_tags_db({}, platform::host_file_system()));
  EXPECT_EQ(read_file(file()), "{}");
}

TEST_F(TagsStore, AddTrimsTheNameKeepsOneCopyAndRefusesABlankName) {
  EXPECT_TRUE(ai_classify::read_tags_db(log_).empty());
  // Only the tag name is trimmed. The leading space of the path is part of a legal file name and
  // has to survive, as the expected value shows. Adding the same path again succeeds without a
  // second entry.
  ASSERT_TRUE(ai_classify::add_tag(" /a/x.txt", "  Work \t", log_));
  ASSERT_TRUE(ai_classify::add_tag(" /a/x.txt", "Work", log_));
  ASSERT_TRUE(ai_classify::add_tag("/a/y.txt", "Work", log_));
  EXPECT_EQ(ai_classify::read_tags_db(log_), (TagsDb{{"Work", {" /a/x.txt", "/a/y.txt"}}}));

  const std::string before = read_file(file());
  // U+3000 is the ideographic space, so trimming must know more than the ASCII blanks.
  for (const char* blank : {"", "   ", "\u3000\n"}) {
    EXPECT_EQ(testsupport::outcome(ai_classify::add_tag("/a/z.txt", blank, log_)), "Tag name cannot be empty");
  }
  EXPECT_EQ(read_file(file()), before);
}

TEST_F(TagsStore, RemoveFindsTheExactNameAndDropsAnEmptiedTag) {
  ASSERT_TRUE(
      ai_classify::write_tags_db({{"Work", {"/a", "/b", "/a"}}, {"Home", {"/h"}}}, platform::host_file_system()));
  // Unlike add_tag, removal does not trim: " Work " matches no tag, which still counts as success,
  // and all three entries stay.
  ASSERT_TRUE(ai_classify::remove_tag("/a", " Work ", log_));
  EXPECT_EQ(ai_classify::read_tags_db(log_).at("Work").size(), 3u);
  // One call takes out every copy of the path: /a, /b, /a becomes /b.
  ASSERT_TRUE(ai_classify::remove_tag("/a", "Work", log_));
  EXPECT_EQ(ai_classify::read_tags_db(log_).at("Work"), std::vector<std::string>{"/b"});
  // /h was the only path of Home, so the tag itself goes too. Removing from an unknown tag is no
  // error.
  ASSERT_TRUE(ai_classify::remove_tag("/h", "Home", log_));
  ASSERT_TRUE(ai_classify::remove_tag("/nowhere", "Nothing", log_));
  EXPECT_EQ(ai_classify::read_tags_db(log_), (TagsDb{{"Work", {"/b"}}}));
}

TEST_F(TagsStore, SetTagFilesReplacesOrRemoves) {
  ASSERT_TRUE(ai_classify::set_tag_files("Work", {"/b", "/a"}, log_));
  ASSERT_TRUE(ai_classify::set_tag_files("Home", {"/h"}, log_));
  // An empty list means removal, both for a tag that exists and for one that never did; no empty
  // tag is left behind.
  ASSERT_TRUE(ai_classify::set_tag_files("Work", {}, log_));
  ASSERT_TRUE(ai_classify::set_tag_files("Absent", {}, log_));
  EXPECT_EQ(ai_classify::read_tags_db(log_), (TagsDb{{"Home", {"/h"}}}));
}

TEST_F(TagsStore, ColoursFollowThePaletteAndWrapAfterEight) {
  EXPECT_TRUE(ai_classify::get_tags(log_).empty());
  TagsDb db;
  // Nine tags, a to i, are one more than the eight colours of the palette.
  for (char c = 'a'; c <= 'i'; ++c) db[std::string(1, c)] = {"/x"};
  ASSERT_TRUE(ai_classify::write_tags_db(db, platform::host_file_system()));
  const auto colours = ai_classify::get_tags(log_);
  ASSERT_EQ(colours.size(), 9u);
  std::size_t position = 0;
  // A colour belongs to the tag's position in name order, not to its name. Tag i has position 8,
  // and 8 % 8 is 0, the colour of tag a.
  for (const auto& [tag, paths] : ai_classify::read_tags_db(log_)) {
    EXPECT_EQ(colours.at(tag), ai_classify::kTagColours[position++ % 8]) << tag;
  }
  EXPECT_EQ(colours.at("a"), "red");
  EXPECT_EQ(colours.at("i"), "red");
  EXPECT_EQ(colours.at("h"), "yellow");
}

TEST_F(TagsStore, ADamagedFileReadsEmptyAndIsSetAsideBeforeTheNextWrite) {
  // One sample for each level of damage: text that is not JSON, a top level that is no object, a
  // tag whose value is no list, and a list entry that is no string.
  for (const char* damaged : {"not json", "[\"/a\"]", R"({"Work": "/a"})", R"({"Work": [1]})"}) {
    write_file(file(), damaged);
    EXPECT_TRUE(ai_classify::read_tags_db(log_).empty()) << damaged;
    // Reading alone is enough to produce the copy. The += appends to the file name without a
    // separator, giving tags.json.bad.
    EXPECT_EQ(read_file(fs::path(file()) += ".bad"), damaged);
    ASSERT_TRUE(ai_classify::add_tag("/b", "Home", log_));
    EXPECT_EQ(ai_classify::read_tags_db(log_), (TagsDb{{"Home", {"/b"}}}));
    // Both files go, so that the next round can only find a copy made from its own text.
    fs::remove(fs::path(file()) += ".bad");
    fs::remove(file());
  }
  // Here nothing reads the file first: a plain write must also keep the damaged text before
  // replacing it.
  write_file(file(), "not json");
  ASSERT_TRUE(ai_classify::write_tags_db({}, log_));
  EXPECT_EQ(read_file(fs::path(file()) += ".bad"), "not json");
  EXPECT_EQ(read_file(file()), "{}");
  const auto lines = log_.logged();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("set aside as"), std::string::npos) << lines.front();
}

TEST_F(TagsStore, AFileThatCannotBeReadFailsTheChangeAndStays) {
  fs::create_directories(file());  // a folder where the file should be cannot be read as one
  EXPECT_TRUE(ai_classify::read_tags_db(log_).empty());
  // An unreadable file is not treated as an empty one here. If it were, the change would write a
  // store holding only the new tag over content nobody had seen.
  const auto added = ai_classify::add_tag("/a", "Work", log_);
  ASSERT_FALSE(added);
  EXPECT_TRUE(added.error().to_string().starts_with("IO error: ")) << added.error().to_string();
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(TagsStore, AFolderThatCannotBeMadeFailsTheWriteWithAnIoError) {
  write_file(home_.path() / ".sorvanta/tags", "a file where the folder should be");
  const auto written = ai_classify::write_tags_db({{"Work", {"/a"}}}, platform::host_file_system());
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().to_string().starts_with("IO error: ")) << written.error().to_string();
}

TEST_F(TagsStore, AWriteThatFailsAtAnyStepIsAnIoErrorAndKeepsTheOldFile) {
  ASSERT_TRUE(ai_classify::add_tag("/a/x.txt", "Work", log_));
  const std::string before = read_file(file());
  for (const auto& c : testsupport::kReplaceFaults) {
    SCOPED_TRACE(c.what);
    // A new object for each round, so the fault of one round does not carry into the next.
    testsupport::FaultFs files;
    files.fail_every(c.call, c.errnum);
    const auto added = ai_classify::add_tag("/a/y.txt", "Work", files);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().to_string(), "IO error: cannot write " + file().string() + ": " + c.text);
    // The old bytes must survive whichever step failed. The check below reads through log_, which
    // has no faults set.
    EXPECT_EQ(read_file(file()), before);
    EXPECT_EQ(ai_classify::read_tags_db(log_), (TagsDb{{"Work", {"/a/x.txt"}}}));
  }
}

TEST_F(TagsStore, ConcurrentChangesAllLand) {
  constexpr int kThreads = 8;
  constexpr int kEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, this] {
      for (int i = 0; i < kEach; ++i) {
        const std::string path = "/f/" + std::to_string(t) + "-" + std::to_string(i);
        // Four threads share each of the two tags, so every change reads, edits and writes a file
        // that others are changing too. Without a lock around the whole cycle, some adds would be
        // overwritten.
        EXPECT_TRUE(ai_classify::add_tag(path, t % 2 ? "Odd" : "Even", log_));
        EXPECT_TRUE(ai_classify::set_tag_files("own-" + std::to_string(t), {path}, log_));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const TagsDb db = ai_classify::read_tags_db(log_);
  // All paths differ, so dropping duplicates cannot lower the sum: 8 threads with 25 paths each
  // give 200.
  EXPECT_EQ(db.at("Odd").size() + db.at("Even").size(), std::size_t{kThreads * kEach});
  for (int t = 0; t < kThreads; ++t) {
    // Each set_tag_files call replaces the list, so only the path of the last round, 24, remains.
    EXPECT_EQ(db.at("own-" + std::to_string(t)), std::vector<std::string>{"/f/" + std::to_string(t) + "-24"});
  }
}

}  // namespace
