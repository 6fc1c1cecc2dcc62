/*
 * Checks reading a folder through DirReader, one entry or one batch of names at a time, and asking
 * for the status of a single entry by name. Reading moves a reader forward until an empty answer
 * marks the end, so each pass over a folder opens its own reader.
 */
#include "platform/dir_reader.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, since opening a stream for writing does not make them.
void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path).put('x');
}

// The names one call to `next` at a time gives, in the system's order.
std::vector<std::string> names_one_by_one(const std::string& folder) {
  auto reader = platform::DirReader::open(folder);
  std::vector<std::string> names;
  // An error ends the loop just as the end of the folder does, so a failed read shows up as a
  // shorter list.
  for (auto next = reader->next(); next && next.value(); next = reader->next()) names.push_back(next.value()->name);
  return names;
}

TEST(DirReader, NextNamesGivesTheNamesInTheSystemsOrderInBatches) {
  testsupport::TempDir dir;
  for (int i = 0; i < 10; ++i) touch(dir.path() / "ten" / ("f" + std::to_string(i)));
  fs::create_directories(dir.path() / "empty");
  // Ten names by 4 come as 4, 4 and 2, but by 5 as 5 and 5 with no short batch, so only an empty
  // answer tells the end.
  const struct {
    const char* folder;
    std::size_t count;
    std::vector<std::size_t> batches;  // sizes of the calls' answers up to the empty one
  } cases[] = {
      {"ten", 4, {4, 4, 2}},
      {"ten", 5, {5, 5}},
      {"ten", 100, {10}},
      {"empty", 4, {}},
  };
  for (const auto& c : cases) {
    const std::string folder = (dir.path() / c.folder).string();
    auto reader = platform::DirReader::open(folder);
    ASSERT_TRUE(reader) << c.folder;
    std::vector<std::string> all;
    std::vector<std::size_t> sizes;
    for (;;) {
      auto names = reader->next_names(c.count);
      ASSERT_TRUE(names) << c.folder;
      if (names->empty()) break;
      sizes.push_back(names->size());
      all.insert(all.end(), names->begin(), names->end());
    }
    EXPECT_EQ(sizes, c.batches) << c.folder << " by " << c.count;
    // The system's order is not sorted, so the expected names come from a second reader over the
    // unchanged folder.
    EXPECT_EQ(all, names_one_by_one(folder)) << c.folder << " by " << c.count;
  }
}

TEST(DirReader, StatusOfReadsAnEntryWithoutFollowingALink) {
  testsupport::TempDir dir;
  touch(dir.path() / "file");
  fs::create_directories(dir.path() / "sub");
  // The link points to a folder, so following it would report S_IFDIR instead of S_IFLNK.
  fs::create_symlink(dir.path() / "sub", dir.path() / "link");
  auto reader = platform::DirReader::open(dir.path().string());
  ASSERT_TRUE(reader);
  const struct {
    const char* name;
    mode_t type;
  } cases[] = {{"file", S_IFREG}, {"sub", S_IFDIR}, {"link", S_IFLNK}};
  for (const auto& c : cases) {
    const auto status = reader->status_of(c.name);
    ASSERT_TRUE(status) << c.name;
    EXPECT_EQ(status->st_mode & S_IFMT, c.type) << c.name;
  }
  const auto missing = reader->status_of("missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
