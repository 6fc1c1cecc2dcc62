// The records that the scans stream in their events, with their keys in alphabetical order.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/scan/search_file_content.h"
#include "services/scan_events.h"

using common::Json;

namespace {

std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

}  // namespace

TEST(ScanPayloads, EntriesAndContentResultsHaveTheirKeysInAlphabeticalOrder) {
  // Both records are filled by position, and their orders differ: an entry starts with name then
  // path, a content result with path then name. A field added or moved in either struct shifts the
  // values here.
  const commands::FileEntry entry{"a.txt", "/r/a.txt", false, 12, 1700000000, "document"};
  const commands::FileContentSearchResult result{"/r/a.txt", "a.txt", 3, "a line", 2, 6};
  const struct {
    Json payload;
    std::string text;
  } cases[] = {
      {commands::entry_json(entry),
       R"({"is_dir":false,"kind":"document","modified":1700000000,"name":"a.txt","path":"/r/a.txt","size":12})"},
      {commands::result_json(result),
       R"({"line_content":"a line","line_number":3,"match_end":6,"match_start":2,"name":"a.txt","path":"/r/a.txt"})"},
  };
  for (const auto& c : cases) {
    const auto keys = keys_of(c.payload);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << c.payload.dump();
    // The exact text also pins what the key check cannot see: compact output without spaces, and
    // whole numbers written without a fraction.
    EXPECT_EQ(c.payload.dump(), c.text);
  }
}
