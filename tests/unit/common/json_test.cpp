/*
 * Checks the JSON helpers: parsing with a choice for repeated keys, a bound on nesting, lookup of
 * a member in broken text, and output of floats and invalid UTF-8. Parsing gives a result that
 * holds either a value or an error text, so the tests look at its state before they read from it.
 */
#include "common/json.h"

#include <gtest/gtest.h>

#include <limits>

using common::Json;

TEST(ParseJson, RepeatedKeysAreKeptOrRefused) {
  const std::string text = R"({"a":1,"b":{"x":1,"x":2},"a":3})";
  auto kept = common::parse_json(text, common::DuplicateKeys::Keep);
  ASSERT_TRUE(kept.ok()) << kept.error();
  // Both "a" entries stay in the object and are counted; find_last then gives the later one, 3.
  EXPECT_EQ(kept->size(), 3u);
  EXPECT_EQ(*common::find_last(*kept, "a"), 3);
  EXPECT_EQ((*kept)["b"].size(), 2u);

  auto refused = common::parse_json(text, common::DuplicateKeys::Refuse);
  ASSERT_FALSE(refused.ok());
  // The nested object repeats x before the outer one reaches its second a, so x is the key named
  // in the error.
  EXPECT_NE(refused.error().find("duplicate key `x`"), std::string::npos) << refused.error();
}

TEST(ParseJson, MalformedTextIsAnError) {
  for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "nul", "1 2"}) {
    EXPECT_FALSE(common::parse_json(text, common::DuplicateKeys::Keep).ok()) << text;
  }
}

TEST(ParseJson, NestingIsBoundedAt128Levels) {
  const auto nested = [](std::size_t depth, const char* open, const char* close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += "0";
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{\"k\":", "}"}}) {
    SCOPED_TRACE(open);
    EXPECT_TRUE(common::parse_json(nested(common::kMaxJsonDepth, open, close), common::DuplicateKeys::Keep));
    // One level too many tests the exact limit, and 70000 levels must end in the same error.
    for (const std::size_t depth : {common::kMaxJsonDepth + 1, std::size_t{70000}}) {
      auto deep = common::parse_json(nested(depth, open, close), common::DuplicateKeys::Keep);
      ASSERT_FALSE(deep) << depth;
      EXPECT_EQ(deep.error(), "JSON nests deeper than 128 levels");
    }
  }
}

TEST(ParseJson, LeadingMemberIsFoundInTextThatDoesNotParse) {
  using common::leading_member;
  EXPECT_EQ(leading_member(R"({"id":3,"args":[[[)", "id"), Json(3));
  // The 9 lies inside args and does not count, and the result is the number 4 although a string
  // "id" comes first.
  EXPECT_EQ(leading_member(R"({"args":{"id":9},"id":"a","id":4,"cmd":)", "id"), Json(4));
  EXPECT_EQ(leading_member(R"({"id":{"x":1},"cmd":"a"})", "id"), Json());
  EXPECT_EQ(leading_member(R"({"cmd":"a","args":{"pad":"xxxx)", "id"), Json());
  EXPECT_EQ(leading_member(R"([{"id":1}])", "id"), Json());
  EXPECT_EQ(leading_member("not json", "id"), Json());
}

// Widened to double, 0.1f is 0.10000000149011612, so a plain conversion would print those digits
// instead of 0.1.
TEST(JsonF32, ShortestFormThatReadsBack) {
  EXPECT_EQ(common::dump_json(common::json_f32(0.1f)), "0.1");
  EXPECT_EQ(common::dump_json(common::json_f32(0.85f)), "0.85");
  EXPECT_EQ(common::dump_json(common::json_f32(1.0f)), "1.0");
  EXPECT_TRUE(common::json_f32(std::numeric_limits<float>::infinity()).is_null());
  EXPECT_TRUE(common::json_f32(std::numeric_limits<float>::quiet_NaN()).is_null());
}

TEST(Utf8Output, InvalidBytesInStringsAreReplacedWhenWritten) {
  Json j = std::string("bad\xFF");
  EXPECT_EQ(common::dump_json(j), "\"bad\xEF\xBF\xBD\"");
}
