// The query keyword splitter: separators, stop-word cutting in table order, case kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text_util/keywords.h"
#include "text_util/stop_words.h"

namespace {

using text_util::split_keywords;
using KeywordList = std::vector<std::string>;

// `min_len` counts characters, not bytes: "合同" takes six bytes but is dropped at a minimum of 3.
// `expected` is compared in order.
struct KeywordCase {
  std::string text;
  std::size_t min_len;
  KeywordList expected;
};

TEST(SplitKeywords, Table) {
  // A piece from which cutting leaves nothing long enough can come back whole: "怎么样的文件" gives "文件"
  // at 2, but at 3 that is too short and the full text returns. Repeats are dropped only when
  // their case matches too, and the list ends after eight keywords.
  const std::vector<KeywordCase> cases = {
      {"", 2, {}},
      {" ,;！、。 \t\n", 2, {}},
      {"The Report", 3, {"Report"}},
      {"Für", 3, {"Für"}},
      {"the2024report", 3, {"2024report"}},
      {"帮我看看", 2, {"帮我看看"}},
      {"上个月的合同", 3, {"上个月"}},
      {"上个月的合同", 2, {"上个月", "合同"}},
      {"找合同", 2, {"找合同"}},
      {"找合同", 3, {"找合同"}},
      {"report, report, REPORT", 3, {"report", "REPORT"}},
      {"e-mail", 3, {"mail"}},
      {"2024/03", 3, {"2024"}},
      {"怎么样的文件", 2, {"文件"}},
      {"怎么样的文件", 3, {"怎么样的文件"}},
      {"invoice 2024 march", 2, {"invoice", "2024", "march"}},
      {"budget plan 2024", 3, {"budget", "plan", "2024"}},
      {"one two three four five six seven eight nine ten",
       3,
       {"one", "two", "three", "four", "five", "six", "seven", "eight"}},
      {"say \"hello\" world", 3, {"say", "hello", "world"}},
      {"「契約書」【見積】", 2, {"契約書", "見積"}},
      {"THE AND Please", 2, {}},
      {"Theater", 3, {"Theater"}},
      {"andthe", 3, {"andthe"}},
      {"photos_of_paris", 3, {"photos", "paris"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_keywords(c.text, c.min_len), c.expected) << c.text << " / " << c.min_len;
}

// Cutting follows table order, so moving a word can change keywords even when the set of words
// stays the same.
TEST(SplitKeywords, StopWordTableInOrder) {
  const auto words = text_util::stop_words();
  ASSERT_EQ(words.size(), 227u);
  EXPECT_EQ(words.front(), "的");
  EXPECT_EQ(words[47], "the");
  EXPECT_EQ(words.back(), "où");
  // Gives a word's index, or the table's size for a word that is not in it.
  const auto at = [&](std::string_view w) { return std::find(words.begin(), words.end(), w) - words.begin(); };
  // The shorter word comes first, so it is cut first: "怎么样" loses "怎么" and leaves "样".
  EXPECT_LT(at("怎么"), at("怎么样"));
  EXPECT_LT(at("什么"), at("为什么"));
  EXPECT_LT(at("哪"), at("哪个"));
}

}  // namespace
