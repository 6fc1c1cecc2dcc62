/*
 * Checks base64 encoding and white space trimming against tables of input and expected output,
 * plus one encoder input of over three million bytes.
 */
#include <gtest/gtest.h>

#include "common/base64.h"
#include "common/text.h"

namespace {

TEST(Base64Encode, StandardAlphabetWithPadding) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"\xfb\xff\xfe", "+//+"}, {std::string("\0\0", 2), "AAA="},
  };
  for (const auto& c : cases) EXPECT_EQ(common::base64_encode(c.in), c.out) << c.in;
}

TEST(Base64Encode, LongInputsAcrossPieces) {
  // 3145732 bytes leave a remainder of 1 after division by 3, so the last group holds a single
  // byte and ends in two "=".
  const std::string in((3u << 20) + 4, 'a');
  const std::string out = common::base64_encode(in);
  EXPECT_EQ(out.size(), (in.size() + 2) / 3 * 4);
  EXPECT_EQ(out.substr(0, 8), "YWFhYWFh");
  EXPECT_EQ(out.substr(out.size() - 4), "YQ==");
}

// A byte that is not valid UTF-8 stops the trimming, which keeps the spaces behind it.
TEST(TrimWhiteSpace, UnicodeWhiteSpaceAtBothEnds) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"  boom\n", "boom"},
      {"\t\r\n", ""},
      {"", ""},
      {"a b", "a b"},
      {"\xE3\x80\x80wide\xC2\xA0", "wide"},  // ideographic space, no-break space
      {"\xff x \xff", "\xff x \xff"},        // invalid bytes are text
  };
  for (const auto& c : cases) EXPECT_EQ(common::trim_white_space(c.in), c.out) << c.in;
}

}  // namespace
