/*
 * Checks three UTF-8 text helpers, repair of invalid bytes, lower casing and trimming, with
 * is_valid_utf8 tested beside the repair.
 */
#include "common/text.h"

#include <gtest/gtest.h>

TEST(LossyUtf8, ReplacesEachMaximalInvalidSequence) {
  struct Case {
    std::string in, out;
  };
  // Bytes share one replacement as long as they could still begin a character. E2 82 could, so it
  // yields one U+FFFD; after ED the byte A0 is not allowed, so ED A0 80 yields three.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},  // truncated 3-byte sequence: one replacement
      {"\xE2\x82x", "\xEF\xBF\xBDx"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: each byte replaced
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // emoji stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::lossy_utf8(c.in), c.out) << c.in;
    // Repair leaves valid text alone and changes invalid text, so comparing in with out gives the
    // expected validity.
    EXPECT_EQ(common::is_valid_utf8(c.in), c.in == c.out) << c.in;
  }
}

TEST(ToLower, IsFullUnicodeLowerCasing) {
  struct Case {
    std::string in, out;
  };
  // Lower casing may change the length: C4 B0 has two bytes and its result three. A sigma at the
  // end of a word becomes CF 82, not the usual CF 83.
  const Case cases[] = {
      {"ABC.Txt", "abc.txt"},
      {"\xC3\x84RGER", "\xC3\xA4rger"},                                          // Ärger
      {"\xC4\xB0", "i\xCC\x87"},                                                 // İ becomes two characters
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // final sigma
      {"\xEF\xBC\xA1", "\xEF\xBD\x81"},                                          // full-width A
  };
  for (const auto& c : cases) EXPECT_EQ(common::to_lower(c.in), c.out) << c.in;
}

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
