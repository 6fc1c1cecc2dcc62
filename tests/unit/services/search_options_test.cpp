/*
 * Checks which JSON forms search options are read from, what the reader says of the rest, and that
 * both ways of writing them give the same text.
 */
#include "services/search_options.h"

#include <gtest/gtest.h>

#include "support/json_records.h"

using testsupport::record_complaint;

TEST(SearchOptionsRecord, ObjectOrArrayWithRequiredAndRepeatedFields) {
  using commands::SearchOptions;
  struct Case {
    std::string json, expected;
  };
  // Only `max_depth` may be absent or null. With several fields missing the first in field order
  // is named, and a repeated key is an error only if the record knows it.
  const Case cases[] = {
      {R"({"pattern":"a","include_hidden":false})", "<read>"},
      {R"({"pattern":"a","max_depth":null,"include_hidden":false})", "<read>"},
      {R"(["a",3,true])", "<read>"},
      {R"({"include_hidden":false})", "missing field `pattern`"},
      {R"({})", "missing field `pattern`"},
      {R"({"pattern":"a"})", "missing field `include_hidden`"},
      {R"({"pattern":"a","pattern":"b","include_hidden":true})", "duplicate field `pattern`"},
      {R"({"pattern":"a","include_hidden":true,"other":1,"other":2})", "<read>"},
      {R"({"pattern":"a","max_depth":-2,"include_hidden":true})", "invalid value: integer `-2`, expected u64"},
      {"7", "invalid type: integer `7`, expected struct SearchOptions"},
  };
  for (const auto& c : cases) EXPECT_EQ(record_complaint<SearchOptions>(c.json), c.expected) << c.json;

  // Without keys, position decides: "a" is the pattern, 3 the depth, true the hidden flag.
  auto read = common::read_json<SearchOptions>(testsupport::parse_record_json(R"(["a",3,true])"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->pattern, "a");
  EXPECT_EQ(read->max_depth, 3u);
  EXPECT_TRUE(read->include_hidden);
}

// One value without a depth and one with it, since the optional field is written differently in
// each.
TEST(SearchOptionsRecord, DirectTextIsTheTreeDumpByteForByte) {
  testsupport::expect_direct_text_is_tree_dump(commands::SearchOptions{"p", std::nullopt, true});
  testsupport::expect_direct_text_is_tree_dump(commands::SearchOptions{"p", 7, false});
}
