/*
 * Checks how UTF-8 is cut into steps, repaired, decoded and encoded under two rules for ill-formed
 * bytes. One rule replaces the longest run that could have begun a character, the other replaces
 * each bad byte by itself. A table states both results, random input compares the decoder with
 * ICU, and a last test walks backwards over characters.
 */
#include "common/utf8.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/utf8.h>

using common::utf8::Invalid;

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// Collects the step lengths through text. The loop ends only if step returns at least 1, also for
// bytes that start nothing.
std::vector<std::size_t> lengths(std::string_view text, Invalid rule) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto s = common::utf8::step(text, i, rule);
    out.push_back(s.length);
    i += s.length;
  }
  return out;
}

}  // namespace

TEST(Utf8, EachRuleCutsIllFormedBytesAsItSays) {
  using L = std::vector<std::size_t>;
  // In E2 82 A the first two bytes are a cut-off character: the steps are 2, 1 by subpart and 1,
  // 1, 1 by byte. F4 90 is no such start, since F4 allows 80 to 8F next, so both rules give four
  // single steps.
  const struct {
    const char* what;
    std::string bytes;
    std::string subpart;  // to_valid by ReplaceSubpart
    L subpart_steps;
    std::string each_byte;  // to_valid by ReplaceEachByte
    L each_byte_steps;
  } cases[] = {
      {"ASCII", "ab", "ab", {1, 1}, "ab", {1, 1}},
      {"two, three and four bytes",
       "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
       "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
       {2, 3, 4},
       "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
       {2, 3, 4}},
      {"three-byte lead cut short",
       "\xE2\x82"
       "A",
       R + "A",
       {2, 1},
       R + R + "A",
       {1, 1, 1}},
      {"four-byte lead cut short at the end", "!\xF0\x9F\x98", "!" + R, {1, 3}, "!" + R + R + R, {1, 1, 1, 1}},
      {"stray continuation byte", "\x80x", R + "x", {1, 1}, R + "x", {1, 1}},
      {"byte that starts nothing", "\xFF\xC0\xAF", R + R + R, {1, 1, 1}, R + R + R, {1, 1, 1}},
      {"overlong three bytes", "\xE0\x80\x80", R + R + R, {1, 1, 1}, R + R + R, {1, 1, 1}},
      {"surrogate", "\xED\xA0\x80", R + R + R, {1, 1, 1}, R + R + R, {1, 1, 1}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R, {1, 1, 1, 1}, R + R + R + R, {1, 1, 1, 1}},
      {"lead with a wrong second continuation",
       "\xF0\x9F"
       "a\x80",
       R + "a" + R,
       {2, 1, 1},
       R + R + "a" + R,
       {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(common::utf8::to_valid(c.bytes, Invalid::ReplaceSubpart), c.subpart);
    EXPECT_EQ(lengths(c.bytes, Invalid::ReplaceSubpart), c.subpart_steps);
    EXPECT_EQ(common::utf8::to_valid(c.bytes, Invalid::ReplaceEachByte), c.each_byte);
    EXPECT_EQ(lengths(c.bytes, Invalid::ReplaceEachByte), c.each_byte_steps);
    EXPECT_EQ(common::utf8::is_valid(c.bytes), c.subpart == c.bytes);
    // The way through code points must arrive at the same bytes as to_valid.
    EXPECT_EQ(common::utf8::encode(common::utf8::decode(c.bytes, Invalid::ReplaceSubpart)), c.subpart);
  }
}

// Replacing the maximal subpart is what ICU's decoder does, byte for byte.
TEST(Utf8, ReplacingTheSubpartDecodesAsIcuDoes) {
  // The pool holds the edges of the ranges allowed after a lead byte, such as 8F and 90 for F4, or
  // 9F and A0 for ED.
  static const unsigned char kPool[] = {'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                        0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> length(1, 10), pick(0, sizeof kPool - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(length(rng), '\0');
    for (auto& b : bytes) b = static_cast<char>(kPool[pick(rng)]);
    std::u32string icu;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The macro moves i past what it read, which is why the loop has no increment.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(bytes.size());) {
      UChar32 c;
      U8_NEXT_OR_FFFD(data, i, static_cast<std::int32_t>(bytes.size()), c);
      icu.push_back(static_cast<char32_t>(c));
    }
    ASSERT_EQ(common::utf8::decode(bytes, Invalid::ReplaceSubpart), icu) << ::testing::PrintToString(bytes);
  }
}

TEST(Utf8, PreviousStartBacksOverOneCharacterAndNotPastTheFloor) {
  // The characters start at 0, 1 and 3, and the text ends at 6.
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD";  // a é 中
  EXPECT_EQ(common::utf8::previous_start(text, text.size()), 3u);
  EXPECT_EQ(common::utf8::previous_start(text, 3), 1u);
  EXPECT_EQ(common::utf8::previous_start(text, 1), 0u);
  // The character that ends at 6 starts at 3, below the floor of 4, so the floor is returned.
  EXPECT_EQ(common::utf8::previous_start(text, 6, 4), 4u);
}
