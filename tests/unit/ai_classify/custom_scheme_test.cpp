// Reading a user-described scheme: segments, names, keywords, merging and the category limit.
#include <gtest/gtest.h>

#include "ai_classify/custom_scheme.h"

namespace {

using ai_classify::SchemeCategory;
using Cats = std::vector<SchemeCategory>;

struct SchemeCase {
  const char* what;
  std::string text;
  Cats expected;
};

TEST(CustomScheme, ReadsSegmentsNamesAndKeywords) {
  const SchemeCase cases[] = {
      {"empty", "", {}},
      {"only separators and blanks", " \n,;、，；\r\n \t", {}},
      {"a name part that cleans to empty", ": a b", {}},
      {"slashes and blanks only", "/ \\ / : kw", {}},
      {"one line without keywords", "工作项目", {{"工作项目", {}}}},
      {"lines with and without keywords",
       "工作项目\n学习笔记: 考研 论文 课件",
       {{"工作项目", {}}, {"学习笔记", {"考研", "论文", "课件"}}}},
      {"commas and semicolons separate categories",
       "Photos, Contracts; Invoices",
       {{"Photos", {}}, {"Contracts", {}}, {"Invoices", {}}}},
      {"wide separators", "照片、合同，发票；账单", {{"照片", {}}, {"合同", {}}, {"发票", {}}, {"账单", {}}}},
      {"a slash in the name becomes a blank", "a/b: x", {{"a b", {"x"}}}},
      {"backslash and blank runs", "  a \\\\ b \t c  : x", {{"a b c", {"x"}}}},
      {"only the first colon splits", "Work: a:b c：d", {{"Work", {"a:b", "c：d"}}}},
      {"a wide colon splits", "发票：报销 差旅", {{"发票", {"报销", "差旅"}}}},
      {"keyword separators", "K: a/b\u3000c  d", {{"K", {"a", "b", "c", "d"}}}},
      {"duplicates of one segment stay", "K: a a b", {{"K", {"a", "a", "b"}}}},
      {"a repeated name adds the new keywords", "Work: a b\nWork: b c", {{"Work", {"a", "b", "c"}}}},
      {"blank lines and blanks around", "\n\n  Work  \n\n   \r\n Home:  x  \n", {{"Work", {}}, {"Home", {"x"}}}},
      {"an empty keyword part", "Work:   ", {{"Work", {}}}},
      {"CRLF line ends", "A: x\r\nB: y\r\n", {{"A", {"x"}}, {"B", {"y"}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ai_classify::parse_custom_scheme(c.text), c.expected) << c.what;
  }
}

TEST(CustomScheme, TwelveCategoriesAtMostButLaterKeywordsStillJoin) {
  std::string text;
  for (int i = 1; i <= 13; ++i) text += "c" + std::to_string(i) + "\n";
  text += "c13: late\nc2: more";
  const Cats cats = ai_classify::parse_custom_scheme(text);
  ASSERT_EQ(cats.size(), 12u);
  EXPECT_EQ(cats.back().name, "c12");
  EXPECT_EQ(cats[1], (SchemeCategory{"c2", {"more"}}));
}

TEST(CustomScheme, NamesAreCutToThirtyCharactersBeforeCleaning) {
  const std::string thirty_five = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十ABCDE";
  const Cats cats = ai_classify::parse_custom_scheme(thirty_five + ": k");
  ASSERT_EQ(cats.size(), 1u);
  EXPECT_EQ(cats[0].name, thirty_five.substr(0, 90));
  // Cut first, then cleaned: trailing blanks inside the cut go.
  EXPECT_EQ(ai_classify::parse_custom_scheme(std::string(29, 'a') + " /b")[0].name, std::string(29, 'a'));
}

TEST(CustomScheme, PrototypeTextsAndMatchWords) {
  const SchemeCategory with{"学习笔记", {"考研", "论文"}};
  EXPECT_EQ(ai_classify::custom_prototype_texts(with),
            (std::vector<std::string>{"学习笔记", "学习笔记相关的文件：考研、论文", "考研 论文"}));
  EXPECT_EQ(ai_classify::custom_match_words(with), (std::vector<std::string>{"考研", "论文", "学习笔记"}));
  const SchemeCategory without{"Photos", {}};
  EXPECT_EQ(ai_classify::custom_prototype_texts(without), (std::vector<std::string>{"Photos", "Photos相关的文件"}));
  EXPECT_EQ(ai_classify::custom_match_words(without), std::vector<std::string>{"Photos"});
}

}  // namespace
