/*
 * Checks the base64 encoder with known pairs, then the decoder with the same pairs reversed and
 * with texts it must refuse. A refusal is an empty optional, which stays distinct from the empty
 * string that empty text decodes to. A long round trip ties the two functions together.
 */
#include "common/base64.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(Base64Encode, StandardAlphabetWithPadding) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"\xfb\xff\xfe", "+//+"},
      {std::string("\0\0", 2), "AAA="},
  };
  for (const auto& c : cases) EXPECT_EQ(common::base64_encode(c.in), c.out) << c.in;
}

TEST(Base64Encode, LongInputsAcrossPieces) {
  const std::string in((3u << 20) + 4, 'a');
  const std::string out = common::base64_encode(in);
  EXPECT_EQ(out.size(), (in.size() + 2) / 3 * 4);
  EXPECT_EQ(out.substr(0, 8), "YWFhYWFh");
  EXPECT_EQ(out.substr(out.size() - 4), "YQ==");
}

// In "Zh==" the h is 33, binary 100001, and its low four bits belong to no byte, so they must be
// zero as in g, which is 32.
TEST(Base64Decode, CanonicalTextOnly) {
  const struct {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"+//+", "\xfb\xff\xfe"},
      {"AAA=", std::string("\0\0", 2)},
      {"Zg=", std::nullopt},   // not a multiple of four
      {"Zg", std::nullopt},    // padding left out
      {"Z===", std::nullopt},  // three "="
      {"====", std::nullopt},
      {"Zg==Zm9v", std::nullopt},  // "=" before the end
      {"Zm=v", std::nullopt},
      {"Zh==", std::nullopt},  // unused bits set
      {"Zm9=", std::nullopt},
      {"Zm-_", std::nullopt},    // the URL alphabet
      {"Zm9v\n", std::nullopt},  // white space is not skipped
      {" Zm9", std::nullopt},
      {"Zm 9v===", std::nullopt},
      {std::string("Zm9v\0AAA", 8), std::nullopt},
      {"Zm9v\xff\xff\xff\xff", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(common::base64_decode(c.in), c.out) << c.in;
}

TEST(Base64Decode, LongTextsAcrossPiecesRoundTrip) {
  std::string bytes((4u << 20) + 7, '\0');
  // 131 and 251 share no factor, so the bytes run through 0 to 250 in a scrambled order that
  // repeats after 251 places.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  EXPECT_EQ(common::base64_decode(common::base64_encode(bytes)), bytes);
}

}  // namespace
