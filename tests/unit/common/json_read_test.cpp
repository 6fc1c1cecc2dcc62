/*
 * Checks how a JSON value is read as a 32-bit unsigned integer, and the exact complaint when its
 * type or range does not fit.
 */
#include "common/json_read.h"

#include <gtest/gtest.h>

#include "common/json.h"

using common::Json;

TEST(ReadJson, UnsignedRangesAndTypes) {
  struct Case {
    const char* json;
    bool ok;
    std::string complaint;
  };
  // 4294967295 is 2^32 - 1, the largest value that fits. One more, or a negative integer, is an
  // invalid value, while a fraction, string, null or boolean is an invalid type.
  const Case cases[] = {
      {"0", true, ""},
      {"4294967295", true, ""},
      {"4294967296", false, "invalid value: integer `4294967296`, expected u32"},
      {"-1", false, "invalid value: integer `-1`, expected u32"},
      {"1.5", false, "invalid type: floating point `1.5`, expected u32"},
      {"\"7\"", false, "invalid type: string \"7\", expected u32"},
      {"null", false, "invalid type: null, expected u32"},
      {"true", false, "invalid type: boolean `true`, expected u32"},
  };
  for (const auto& c : cases) {
    auto r = common::read_json<std::uint32_t>(Json::parse(c.json));
    EXPECT_EQ(r.ok(), c.ok) << c.json;
    if (!c.ok) {
      EXPECT_EQ(r.error(), c.complaint) << c.json;
    }
  }
}
