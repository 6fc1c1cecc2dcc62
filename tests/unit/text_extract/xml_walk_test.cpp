// Entity references, sequence search, the XML and XPS walks and natural order.
#include <gtest/gtest.h>

#include "common/utf8.h"
#include "text_extract/natural_order.h"
#include "text_extract/xml_walk.h"

namespace {

// The functions under test work on characters, so the positions expected below count characters
// and not bytes.
std::u32string to_chars(const std::string& text) {
  return common::utf8::decode(text, common::utf8::Invalid::ReplaceSubpart);
}

std::string xml(const std::string& text) { return text_extract::xml_text(to_chars(text)); }
std::string xps(const std::string& text) { return text_extract::xps_text(to_chars(text)); }

TEST(ParseEntity, ReferencesAndWhatIsNoReference) {
  struct Case {
    const char* input;
    const char* text;
    // The position just after the reference, or 1 when the ampersand stands for itself and reading
    // goes on right behind it.
    std::size_t next;
  };
  // Names are matched by case, so &LT; is no reference, while the hex marker may be x or X and a
  // plus sign is accepted. Surrogates, values above 10FFFF and 4294967296, which is 2^32, are
  // refused. &#00000000065; has a name of exactly 12 bytes, so the next position is 1 + 12 + 1 =
  // 14.
  const Case cases[] = {
      {"&lt;", "<", 4},
      {"&gt;", ">", 4},
      {"&amp;", "&", 5},
      {"&quot;", "\"", 6},
      {"&apos;", "'", 6},
      {"&#65;", "A", 5},
      {"&#x42;", "B", 6},
      {"&#X43;", "C", 6},
      {"&#+65;", "A", 6},
      {"&#x1F600;", "\xF0\x9F\x98\x80", 9},
      {"&#x+4e2d;", "\xE4\xB8\xAD", 9},
      {"&nbsp;", "&", 1},
      {"&#xD800;", "&", 1},
      {"&#;", "&", 1},
      {"&;", "&", 1},
      {"&#-65;", "&", 1},
      {"&#x110000;", "&", 1},
      {"&#4294967296;", "&", 1},
      {"&LT;", "&", 1},
      {"&amp", "&", 1},
      {"&#xG1;", "&", 1},
      {"&#x;", "&", 1},
      // The name may reach 12 bytes; a 13th character fails.
      {"&#000000000065;", "&", 1},
      {"&#00000000065;", "A", 14},
  };
  for (const auto& c : cases) {
    const auto [text, next] = text_extract::parse_entity(to_chars(c.input), 0);
    EXPECT_EQ(text, c.text) << c.input;
    EXPECT_EQ(next, c.next) << c.input;
  }
}

TEST(FindSeq, FirstWholeMatchFromStart) {
  // The matches begin at 1 and 5. A search from 2 starts inside the first one and must go on to
  // the second; from 6 only "]>" is left.
  const auto chars = to_chars("a]]>b]]>");
  EXPECT_EQ(text_extract::find_seq(chars, 0, "]]>"), 1u);
  EXPECT_EQ(text_extract::find_seq(chars, 2, "]]>"), 5u);
  EXPECT_EQ(text_extract::find_seq(chars, 6, "]]>"), std::nullopt);
  EXPECT_EQ(text_extract::find_seq(to_chars("]]"), 0, "]]>"), std::nullopt);
  EXPECT_EQ(text_extract::find_seq(to_chars("中文-->"), 0, "-->"), 2u);
}

TEST(XmlText, TheWalkByCase) {
  // Tags vanish without leaving a separator, so a line break appears only where the input has one
  // between tags. CDATA is taken literally, and &amp;amp; is resolved once, not twice. At the end
  // of the input an open CDATA section keeps its text, while an open comment or tag loses the
  // rest.
  const std::pair<const char*, const char*> cases[] = {
      {"<w:t>Hello</w:t><w:t>World</w:t>", "HelloWorld"},
      {"<a><![CDATA[a &lt; b]]></a>", "a &lt; b"},
      {"x<!-- note -->y", "xy"},
      {"<a>&amp;amp;</a>", "&amp;"},
      {"<a>&nbsp;x</a>", "&nbsp;x"},
      {"<a><![CDATA[open ended", "open ended"},
      {"a<!-- open", "a"},
      {"<?xml version=\"1.0\"?><!DOCTYPE x><p>One</p>\n<p>Two</p>", "One\nTwo"},
      {"text<unclosed tag", "text"},
      {"<p>中文 &#x4e2d;</p>", "中文 中"},
  };
  for (const auto& [input, text] : cases) EXPECT_EQ(xml(input), text) << input;
}

TEST(XmlText, TakesAtMostAMillionBytesOfOneEntry) {
  EXPECT_EQ(xml(std::string(1'500'000, 'a')), std::string(1'000'000, 'a'));
  // A character that starts below the limit is taken whole.
  const std::string three_byte = "\xE4\xB8\xAD";
  std::string input(999'999, 'a');
  // The first character starts at byte 999,999, just below the limit, and is kept whole, giving
  // 1,000,002 bytes. The second starts past the limit and is dropped.
  input += three_byte + three_byte;
  EXPECT_EQ(xml(input), std::string(999'999, 'a') + three_byte);
  // CDATA counts against the same limit.
  EXPECT_EQ(xml("<![CDATA[" + std::string(1'200'000, 'b') + "]]>").size(), 1'000'000u);
}

TEST(XmlText, DeeplyNestedMarkupIsWalkedWithoutRecursion) {
  std::string input;
  // With a function call for each level, this depth could exhaust the stack.
  for (int i = 0; i < 200'000; ++i) input += "<a>";
  input += "deep";
  for (int i = 0; i < 200'000; ++i) input += "</a>";
  EXPECT_EQ(xml(input), "deep");
}

TEST(XpsText, UnicodeStringValues) {
  // Spaces around the equals sign and either kind of quote are accepted, and each value ends with
  // a line break.
  EXPECT_EQ(xps("<Glyphs UnicodeString=\"Hello\"/><Glyphs UnicodeString = 'World' />"), "Hello\nWorld\n");
  EXPECT_EQ(xps("<Glyphs UnicodeString=\"  \"/>"), "");
  EXPECT_EQ(xps("<Glyphs UnicodeString=\"a &amp; b\"/>"), "a & b\n");
  EXPECT_EQ(xps("<Glyphs unicodestring=\"no\"/>"), "");
  // A failed requirement resumes one character after the name.
  EXPECT_EQ(xps("UnicodeString UnicodeString=\"x\""), "x\n");
  // A missing closing quote lets the value run to the end of the input; a missing opening quote
  // gives no value.
  EXPECT_EQ(xps("UnicodeString=\"unterminated"), "unterminated\n");
  EXPECT_EQ(xps("UnicodeString=x"), "");
}

TEST(NaturalCmp, NumbersByValue) {
  using text_extract::natural_cmp;
  // Runs of digits are compared as numbers, so 2 comes before 10 although the character 1 sorts
  // before 2.
  EXPECT_TRUE(natural_cmp("Page_2", "Page_10") < 0);
  EXPECT_TRUE(natural_cmp("slide2.xml", "slide10.xml") < 0);
  EXPECT_TRUE(natural_cmp("a", "ab") < 0);
  EXPECT_TRUE(natural_cmp("B", "a") < 0);
  // Leading zeros do not count, so different names can compare as equal; the result is no test of
  // identity.
  EXPECT_TRUE(natural_cmp("file01", "file1") == 0);
  EXPECT_TRUE(natural_cmp("x100", "x99") > 0);
  EXPECT_TRUE(natural_cmp("x12a", "x12b") < 0);
  EXPECT_TRUE(natural_cmp("word/document.xml", "word/footer1.xml") < 0);
  EXPECT_TRUE(natural_cmp("word/footer1.xml", "word/header1.xml") < 0);
  EXPECT_TRUE(natural_cmp("xl/sharedStrings.xml", "xl/worksheets/sheet1.xml") < 0);
  // The first number does not fit in 64 bits, so the comparison must not depend on converting it
  // to such an integer.
  EXPECT_TRUE(natural_cmp("99999999999999999999999", "1") > 0);
}

}  // namespace
