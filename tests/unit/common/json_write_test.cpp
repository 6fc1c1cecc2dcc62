/*
 * Holds the direct JSON writer to the text that dumping a Json tree gives, for strings, numbers
 * and nesting. Strings take two routes to pure ASCII, written that way at once or converted from
 * finished UTF-8 text, and both must agree with the tree dump. Fixed samples cover known edge
 * cases, and seeded random bytes cover mixtures of them.
 */
#include "common/json_write.h"

#include <limits>
#include <random>

#include <gtest/gtest.h>

using common::Json;

namespace {

std::string written(const Json& value) { return common::to_json_text(value).text; }

// An indent of -1 keeps the dump on one line, and the replace handler turns invalid UTF-8 into
// U+FFFD where the default handler would throw.
std::string ascii_dump(const Json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

// Strings of bytes that favour the awkward ones: controls, quotes, DEL, and pieces of
// two-, three- and four-byte characters, valid and not.
std::string random_bytes(std::mt19937& rng) {
  static const unsigned char kPool[] = {0x00, 0x01, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1F, ' ',  '"',  '\\',
                                        '/',  'a',  0x7E, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE2,
                                        0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x9F, 0xA0, 0x8F, 0x90};
  // Both ends of the distribution are included, hence the - 1. sizeof counts entries here because
  // an entry is one byte.
  std::uniform_int_distribution<std::size_t> length(0, 12), pick(0, sizeof kPool - 1);
  std::string s(length(rng), '\0');
  for (auto& c : s) c = static_cast<char>(kPool[pick(rng)]);
  return s;
}

}  // namespace

TEST(JsonWriter, StringsAreByteForByteWhatTheTreeDumpWrites) {
  const std::string fixed[] = {"",
                               "plain",
                               "tab\tnew\nline\r\f\b",
                               std::string("nul\0x", 5),
                               "\x7F",
                               "\xE5\x9B\xBE",
                               "\xF0\x9F\x98\x80",
                               "\xE2\x80\xA8",
                               "\xFF",
                               "\xE5\x9B",
                               "a\xC3",
                               "\xED\xA0\x80",
                               "\xF0\x9F\x98\x80\xE5",
                               "\"\\/"};
  for (const auto& s : fixed) {
    EXPECT_EQ(written(Json(s)), common::dump_json(Json(s))) << testing::PrintToString(s);
    EXPECT_EQ(common::ascii_json(written(Json(s))), ascii_dump(Json(s))) << testing::PrintToString(s);
  }
  // The fixed seed makes the run repeat with the same standard library, so a reported string can
  // be met again.
  std::mt19937 rng(20260101);
  for (int i = 0; i < 20000; ++i) {
    const std::string s = random_bytes(rng);
    std::string direct;
    common::append_json_string(direct, s);
    ASSERT_EQ(direct, common::dump_json(Json(s))) << testing::PrintToString(s);
    std::string ascii;
    common::append_json_string(ascii, s, /*ascii_only=*/true);
    ASSERT_EQ(ascii, ascii_dump(Json(s))) << testing::PrintToString(s);
    ASSERT_EQ(common::ascii_json(direct), ascii) << testing::PrintToString(s);
  }
}

TEST(JsonWriter, NumbersAndNestingMatchTheTreeDump) {
  struct Case {
    const char* what;
    Json value;
  };
  const Case cases[] = {
      {"zero", 0u},
      {"max u64", std::numeric_limits<std::uint64_t>::max()},
      {"min i64", std::numeric_limits<std::int64_t>::min()},
      {"whole double", 100.0},
      {"tiny double", 1e-7},
      {"huge double", 1.5e300},
      {"negative zero", -0.0},
      {"nan", std::numeric_limits<double>::quiet_NaN()},
      {"f32", common::json_f32(0.1f)},
      {"nested", Json::parse(R"({"a":[1,{"b":null,"c":[]},{}],"d":{"e":true,"f":"x"},"g":[[],[false]]})")},
  };
  for (const auto& c : cases) {
    std::string direct;
    common::JsonWriter w(direct);
    // is_number_integer is also true for unsigned values, so the unsigned test comes first;
    // otherwise the largest u64 would be read as the signed value -1.
    if (c.value.is_number_unsigned()) {
      w.number(c.value.get<std::uint64_t>());
    } else if (c.value.is_number_integer()) {
      w.number(c.value.get<std::int64_t>());
    } else if (c.value.is_number_float() || c.value.is_null()) {
      w.number(c.value.is_null() ? std::numeric_limits<double>::infinity() : c.value.get<double>());
    } else {
      // The nested row is already text here and checks that raw passes it through unchanged;
      // nesting written call by call is tested below.
      w.raw(common::dump_json(c.value));
    }
    EXPECT_EQ(direct, common::dump_json(c.value)) << c.what;
  }
  // 1e-45f rounds to the smallest float above zero, and 16777216 is 2^24, after which floats skip
  // odd integers.
  for (const float f : {0.1f, 0.3f, 1.0f, 3.4e38f, 1e-45f, -2.5f, 16777216.0f}) {
    EXPECT_EQ(common::to_json_text(f).text, common::dump_json(common::json_f32(f))) << f;
  }
  EXPECT_EQ(common::to_json_text(std::numeric_limits<float>::infinity()).text, "null");

  // No call writes a comma: the writer has to place them itself, also after the empty {} and [].
  std::string nested;
  common::JsonWriter w(nested);
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.number(std::uint64_t{1});
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.string("x");
  w.end_array();
  w.key("b");
  w.null();
  w.end_object();
  EXPECT_EQ(nested, R"({"a":[1,{},[],"x"],"b":null})");
}
