/*
 * Pins down how item paths are split, compared, numbered and tidied, using paths as text cases
 * with no files made for them.
 */
#include "services/path_names.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(PathNames, ItemPaths) {
  using commands::final_name;
  using commands::parent_folder;
  EXPECT_EQ(final_name("/a/b.txt"), fs::path("b.txt"));
  EXPECT_EQ(final_name("/a/b/"), fs::path("b"));
  EXPECT_EQ(final_name("/a/b/."), fs::path("b"));
  EXPECT_EQ(final_name("b"), fs::path("b"));
  // ".." and the root name no item, so there is no final name.
  EXPECT_EQ(final_name("/a/.."), std::nullopt);
  EXPECT_EQ(final_name("/"), std::nullopt);
  EXPECT_EQ(final_name(""), std::nullopt);
  EXPECT_EQ(parent_folder("/x/a.txt"), fs::path("/x"));
  EXPECT_EQ(parent_folder("/x/a/"), fs::path("/x"));
  EXPECT_EQ(parent_folder("/a"), fs::path("/"));
  // A bare name has an empty parent, while the root has none.
  EXPECT_EQ(parent_folder("a"), fs::path(""));
  EXPECT_EQ(parent_folder("/"), std::nullopt);
  EXPECT_TRUE(commands::is_same_or_inside("/a/b", "/a"));
  EXPECT_TRUE(commands::is_same_or_inside("/a", "/a"));
  // Whole components are compared: "/a" is a text prefix of "/ab" but not its folder.
  EXPECT_FALSE(commands::is_same_or_inside("/ab", "/a"));
  EXPECT_FALSE(commands::is_same_or_inside("/a", "/a/b"));
  // The number follows the extension.
  EXPECT_EQ(commands::numbered_name("report.pdf", 2), fs::path("report.pdf (2)"));
  // Trailing slashes and "." parts go, so a link is named itself; ".." stays unresolved.
  const std::vector<std::pair<std::string, std::string>> items = {
      {"/a/link/", "/a/link"},
      {"/a/link/.", "/a/link"},
      {"/a//link/./", "/a/link"},
      {"link/", "link"},
      {"./x/", "./x"},
      {"/", "/"},
      {"/a/..", "/a/.."},
      {"", ""},
  };
  for (const auto& [in, out] : items) EXPECT_EQ(commands::item_path(in).native(), out) << in;
}

}  // namespace
