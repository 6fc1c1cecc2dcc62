/*
 * Checks the order that sort_entries returns by comparing lists of names. One shared set of two
 * folders and four files goes through a table of field and direction pairs, and two smaller tests
 * cover byte order and very short lists. Folders stay ahead of files in both directions, so the
 * direction acts only inside each group.
 */
#include "commands/files/sort_entries.h"

#include <gtest/gtest.h>

#include "support/entry_names.h"

namespace {

using commands::FileEntry;
using commands::SortOptions;
using testsupport::names_of;

// name is copied, not moved, because the path is built from it as well.
FileEntry file(std::string name, std::uint64_t size, std::uint64_t modified, std::string kind, bool is_dir = false) {
  return {name, "/x/" + name, is_dir, size, modified, std::move(kind)};
}

// A.png and a.png tie on lower-cased name, on size 10 and on kind, and differ only in modified
// (200 against 100). A.png is listed first, so a stable sort must keep it first in the tied cases.
const std::vector<FileEntry> kEntries = {
    file("b.txt", 30, 300, "text"),  file("Docs", 4096, 100, "folder", true), file("A.png", 10, 200, "image"),
    file("a.png", 10, 100, "image"), file("zoo", 64, 50, "folder", true),     file("Z.pdf", 20, 400, "pdf"),
};

struct SortCase {
  std::string field;
  bool ascending;
  std::vector<std::string> order;
};

TEST(SortEntries, ByFieldFoldersFirstAndStableForEqualKeys) {
  // Descending is not the ascending list read backwards: ties keep their input order both ways. By
  // kind, Docs and zoo tie on "folder" and stay in that order in both rows.
  const SortCase cases[] = {
      {"name", true, {"Docs", "zoo", "A.png", "a.png", "b.txt", "Z.pdf"}},
      {"name", false, {"zoo", "Docs", "Z.pdf", "b.txt", "A.png", "a.png"}},
      {"SIZE", true, {"Docs", "zoo", "A.png", "a.png", "b.txt", "Z.pdf"}},  // unknown field: by name
      {"", false, {"zoo", "Docs", "Z.pdf", "b.txt", "A.png", "a.png"}},
      {"size", true, {"zoo", "Docs", "A.png", "a.png", "Z.pdf", "b.txt"}},
      {"size", false, {"Docs", "zoo", "b.txt", "Z.pdf", "A.png", "a.png"}},
      {"modified", true, {"zoo", "Docs", "a.png", "A.png", "b.txt", "Z.pdf"}},
      {"modified", false, {"Docs", "zoo", "Z.pdf", "b.txt", "A.png", "a.png"}},
      {"kind", true, {"Docs", "zoo", "A.png", "a.png", "Z.pdf", "b.txt"}},
      {"kind", false, {"Docs", "zoo", "b.txt", "Z.pdf", "A.png", "a.png"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names_of(commands::sort_entries(kEntries, SortOptions{c.field, c.ascending})), c.order)
        << c.field << " ascending=" << c.ascending;
  }
}

TEST(SortEntries, KindAndNameCompareBytes) {
  const std::vector<FileEntry> entries = {file("x", 1, 1, "abc"), file("y", 1, 1, "Zed"), file("é", 1, 1, "É"),
                                          file("É2", 1, 1, "e")};
  EXPECT_EQ(names_of(commands::sort_entries(entries, {"kind", true})),
            (std::vector<std::string>{"y", "x", "É2", "é"}));  // "Zed" < "abc" < "e" < "É"
  // Lower-cased: "é" is a prefix of "é2".
  EXPECT_EQ(names_of(commands::sort_entries(entries, {"name", true})), (std::vector<std::string>{"x", "y", "é", "É2"}));
}

TEST(SortEntries, FewerThanTwoEntriesUnchanged) {
  EXPECT_TRUE(commands::sort_entries({}, {"name", true}).empty());
  const std::vector<FileEntry> one = {file("a", 1, 1, "other")};
  EXPECT_EQ(commands::sort_entries(one, {"size", false}), one);
}

}  // namespace
