// One file's decision under a user-described scheme: keyword override, a single category,
// the similarity bands and the fallback, with the confidence in every reason.
#include <cmath>

#include <gtest/gtest.h>

#include "ai_classify/custom_decision.h"

namespace {

using ai_classify::CustomCat;
using ai_classify::decide_custom;
using V = std::vector<float>;

// A unit vector whose cosines with the first two axes are `a` and `b`.
V toward(float a, float b) { return {a, b, std::sqrt(1.0f - a * a - b * b)}; }

// The name is added to the keywords, so a file that mentions the category is a keyword hit even
// without a listed keyword.
CustomCat cat(const std::string& name, std::vector<std::string> keywords, V prototype) {
  keywords.push_back(name);
  return {"custom:" + name, name, keywords, {std::move(prototype)}};
}

// The two prototypes are perpendicular, so toward(a, b) has similarity a with Alpha and b with
// Beta.
const std::vector<CustomCat> kTwo = {cat("Alpha", {"invoice"}, {1, 0, 0}), cat("Beta", {"Contract"}, {0, 1, 0})};

TEST(CustomDecision, ASingleCategoryTakesEveryFileWithFullConfidence) {
  const std::vector<CustomCat> one = {cat("Only", {"kw"}, {1, 0, 0})};
  // A similarity of 0.01 is enough because there is no other category to choose. A keyword changes
  // the reason but not the confidence, and its case does not matter.
  const auto semantic = decide_custom(one, toward(0.01f, 0.0f), "x.txt", "");
  EXPECT_EQ(semantic.category, 0u);
  EXPECT_EQ(semantic.confidence, 1.0f);
  EXPECT_EQ(semantic.reason, "Semantic match (Match 100%)");
  const auto keyword = decide_custom(one, toward(0.01f, 0.0f), "KW.txt", "");
  EXPECT_EQ(keyword.confidence, 1.0f);
  EXPECT_EQ(keyword.reason, "Keyword match (Match 100%)");
}

TEST(CustomDecision, AKeywordInTheNameOverridesAHigherSimilarity) {
  // Similarity favours Alpha by 0.9 to 0.1, yet the name decides, and the confidence stays at 0.85
  // or more despite Beta's low score.
  const auto d = decide_custom(kTwo, toward(0.9f, 0.1f), "signed CONTRACT.pdf", "");
  EXPECT_EQ(d.category, 1u);
  EXPECT_GE(d.confidence, 0.85f);
  EXPECT_TRUE(d.reason.starts_with("Keyword match (Match ")) << d.reason;
}

TEST(CustomDecision, TheNameCountsAsAKeywordButOneTextHitDoesNot) {
  EXPECT_EQ(decide_custom(kTwo, toward(0.2f, 0.1f), "beta notes.txt", "").category, 1u);
  const auto once = decide_custom(kTwo, toward(0.2f, 0.1f), "notes.txt", "about beta");
  EXPECT_EQ(once.category, std::nullopt);
  // Two different keywords in the text are enough where a single one was not.
  const auto twice = decide_custom(kTwo, toward(0.2f, 0.1f), "notes.txt", "beta contract");
  EXPECT_EQ(twice.category, 1u);
  EXPECT_EQ(twice.reason.substr(0, 15), "Keyword match (");
}

TEST(CustomDecision, SimilarityBands) {
  struct Case {
    float a, b;
    std::optional<std::size_t> category;
    const char* reason_start;
  };
  // A high score wins even with a small lead (0.65 to 0.6). A middling one needs a clear lead: 0.5
  // to 0.3 is accepted, 0.45 to 0.4 is not. A lead of 0.2 does not help when the best score is
  // 0.3.
  const Case cases[] = {
      {0.9f, 0.3f, 0u, "Semantic match (Match "},
      {0.3f, 0.65f, 1u, "Semantic match (Match "},
      {0.65f, 0.6f, 0u, "Semantic match (Match "},  // high but close: plain confidence
      {0.5f, 0.3f, 0u, "Best relative match (Match "},
      {0.45f, 0.4f, std::nullopt, "Match with custom category too low (Match "},
      {0.3f, 0.1f, std::nullopt, "Match with custom category too low (Match "},
  };
  for (const auto& c : cases) {
    const auto d = decide_custom(kTwo, toward(c.a, c.b), "file.bin", "");
    EXPECT_EQ(d.category, c.category) << c.a << " " << c.b;
    EXPECT_TRUE(d.reason.starts_with(c.reason_start)) << d.reason;
  }
  // The percentage is not the similarity: 0.5 against 0.3 reads 97%, while 0.45 against 0.4 reads
  // 64%, so the lead weighs heavily.
  const auto relative = decide_custom(kTwo, toward(0.5f, 0.3f), "file.bin", "");
  EXPECT_EQ(relative.reason, "Best relative match (Match 97%, please confirm)");
  const auto low = decide_custom(kTwo, toward(0.45f, 0.4f), "file.bin", "");
  EXPECT_EQ(low.reason, "Match with custom category too low (Match 64%), moved to uncategorized");
  EXPECT_NEAR(low.confidence, 0.644f, 0.001f);
  // The category is accepted, but the close runner-up keeps the confidence low.
  const auto close = decide_custom(kTwo, toward(0.65f, 0.6f), "file.bin", "");
  EXPECT_LT(close.confidence, 0.72f);
}

}  // namespace
