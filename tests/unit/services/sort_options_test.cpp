/*
 * Checks that sort options need both keys, ignore unknown ones, and come out as the same text from
 * the direct writer and the tree dump.
 */
#include "services/sort_options.h"

#include <gtest/gtest.h>

#include "support/json_records.h"

using testsupport::record_complaint;

TEST(SortOptionsRecord, BothKeysRequired) {
  EXPECT_EQ(record_complaint<commands::SortOptions>(R"({"field":"size"})"), "missing field `ascending`");
  EXPECT_EQ(record_complaint<commands::SortOptions>(R"({"field":"size","ascending":false,"x":1})"), "<read>");
}

TEST(SortOptionsRecord, DirectTextIsTheTreeDumpByteForByte) {
  testsupport::expect_direct_text_is_tree_dump(commands::SortOptions{"size", false});
}
