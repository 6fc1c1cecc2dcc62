// Semantic scoring: cosines, the keyword bonus, the confidence and the decision by best score.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai_classify/semantic.h"

namespace {

using ai_classify::CategoryScore;
using ai_classify::CatProtos;
using ai_classify::ClassifyConfig;
using ai_classify::Vector;

constexpr std::size_t kAxes = 26;  // one axis per category, the last belongs to none

Vector unit_axis(std::size_t i, float value = 1.0f) {
  Vector v(kAxes, 0.0f);
  v[i] = value;
  return v;
}

// The scheme's categories, each with prototypes on its own axis.
std::vector<CatProtos> axis_protos(const ClassifyConfig& config) {
  std::vector<CatProtos> protos;
  for (const auto& group : config.groups) {
    for (const auto& child : group.children) {
      const auto i = protos.size();
      CatProtos entry{child.id, child.name, {unit_axis(i), unit_axis(i), unit_axis(i)}, {}};
      std::string word;
      for (char ch : child.keywords + " ") {
        if (ch != ' ') {
          word += ch;
        } else if (!word.empty()) {
          entry.keywords.push_back(word);
          word.clear();
        }
      }
      entry.keywords.push_back(child.name);
      protos.push_back(std::move(entry));
    }
  }
  return protos;
}

// A vector whose cosine with axis `i` is exactly `target` or, with `below`, just under it.
Vector vector_scoring(std::size_t i, float target, bool below = false) {
  Vector v = unit_axis(i, target);
  v[kAxes - 1] = std::sqrt(1.0f - target * target);
  const auto score = [&] { return ai_classify::cosine(v, unit_axis(i)); };
  for (int step = 0; step < 1000 && score() != target; ++step) {
    v[i] = std::nextafter(v[i], score() < target ? 2.0f : 0.0f);
  }
  EXPECT_EQ(score(), target);
  while (below && score() >= target) v[i] = std::nextafter(v[i], 0.0f);
  return v;
}

class SemanticScoring : public ::testing::Test {
 protected:
  ClassifyConfig config_ = ClassifyConfig::default_config();
  std::vector<CatProtos> protos_ = axis_protos(config_);
};

TEST(SemanticMath, CosineEdges) {
  EXPECT_FLOAT_EQ(ai_classify::cosine({1, 0}, {1, 0}), 1.0f);
  EXPECT_FLOAT_EQ(ai_classify::cosine({3, 4}, {3, 4, 100}), 25.0f / (5.0f * std::sqrt(10025.0f)));
  EXPECT_EQ(ai_classify::cosine({0, 0}, {1, 0}), 0.0f);
  EXPECT_EQ(ai_classify::cosine({1e-9f, 0}, {1, 0}), 0.0f);
  EXPECT_TRUE(std::isnan(ai_classify::cosine({NAN, 1}, {1, 1})));
}

TEST(SemanticMath, ConfidenceFromSoftmaxAndMargin) {
  EXPECT_EQ(ai_classify::semantic_confidence({{"a", "A", 0.3f}}), 1.0f);
  EXPECT_EQ(ai_classify::match_text(1.0f), "Match 100%");
  EXPECT_EQ(ai_classify::match_text(0.87f), "Match 87%");
  EXPECT_EQ(ai_classify::semantic_confidence({}), 0.0f);
  // a tie: margin 0.5 and two equal softmax terms
  EXPECT_FLOAT_EQ(ai_classify::semantic_confidence({{"a", "A", 0.7f}, {"b", "B", 0.7f}}), 0.25f);
  // only the eight best count in the sum
  std::vector<CategoryScore> flat(20, CategoryScore{"x", "X", 0.5f});
  flat[0].score = 0.9f;
  const float margin = 1.0f / (1.0f + std::exp(-(0.9f - 0.5f) / 0.02f));
  float sum = 1.0f;
  for (int i = 0; i < 7; ++i) sum += std::exp((0.5f - 0.9f) / 0.06f);
  EXPECT_FLOAT_EQ(ai_classify::semantic_confidence(flat), margin / sum);
  // a close runner-up keeps the confidence low although the best score is high
  const float close = ai_classify::semantic_confidence({{"a", "A", 0.70f}, {"b", "B", 0.69f}});
  EXPECT_LT(close, 0.5f);
}

TEST_F(SemanticScoring, KeywordBonusCountsAtMostThreeAndIgnoresCase) {
  const Vector zero(kAxes, 0.0f);
  const auto scores = ai_classify::score_categories(protos_, zero, "发票_对账单_报销_预算.xlsx");
  EXPECT_EQ(scores[0].id, "finance");
  EXPECT_FLOAT_EQ(scores[0].score, 0.09f);
  EXPECT_EQ(scores[1].id, "shopping");  // 账单 lies inside 对账单
  EXPECT_FLOAT_EQ(scores[1].score, 0.03f);
  EXPECT_EQ(scores[2].score, 0.0f);

  const auto api = ai_classify::score_categories(protos_, zero, "api_notes.md");
  EXPECT_EQ(api[0].id, "tech");
  EXPECT_FLOAT_EQ(api[0].score, 0.03f);
  const auto ui = ai_classify::score_categories(protos_, zero, "build.log");
  EXPECT_EQ(ui[0].id, "design");
}

TEST_F(SemanticScoring, EqualScoresKeepSchemeOrderAndNanIsPassedOver) {
  Vector v = unit_axis(3);
  v[4] = 1.0f;  // project and marketing equally close
  const auto scores = ai_classify::score_categories(protos_, v, "x");
  EXPECT_EQ(scores[0].id, "project");
  EXPECT_EQ(scores[1].id, "marketing");

  const Vector nan_vector(kAxes, NAN);
  const auto nan_scores = ai_classify::score_categories(protos_, nan_vector, "x");
  EXPECT_EQ(nan_scores[0].score, std::numeric_limits<float>::lowest());
  const auto decision = ai_classify::decide_semantic(config_, protos_, nan_vector, "x", "/d/x", "/d");
  EXPECT_EQ(decision.key, "待分类");
}

TEST_F(SemanticScoring, DecisionsAtTheThresholdsAndJustBelow) {
  struct Case {
    float target;
    bool below;
    std::string key, id, tag, reason_start;
  };
  const Case cases[] = {
      {0.65f, false, "工作办公/财务报销", "finance", "财务报销", "Semantic classification (Match "},
      {0.65f, true, "工作办公/财务报销", "finance", "财务报销", "Low confidence (Match "},
      {0.45f, false, "工作办公/财务报销", "finance", "财务报销", "Low confidence (Match "},
      {0.45f, true, "待分类", "pending", "待分类", "Match too low (Match "},
  };
  for (const auto& c : cases) {
    const auto v = vector_scoring(0, c.target, c.below);
    const auto d = ai_classify::decide_semantic(config_, protos_, v, "x.bin", "/d/x.bin", "/d");
    EXPECT_EQ(d.key, c.key) << c.target << c.below;
    EXPECT_EQ(d.item.category, c.key);
    EXPECT_EQ(d.item.category_id, c.id);
    EXPECT_EQ(d.item.tag, c.tag);
    EXPECT_EQ(d.item.target_folder, "/d/" + c.key);
    EXPECT_TRUE(d.item.reason.starts_with(c.reason_start)) << d.item.reason;
    EXPECT_FALSE(d.item.is_protected);
    EXPECT_EQ(d.item.file_path, "/d/x.bin");
  }
}

TEST_F(SemanticScoring, FallbackChildAboveTheLowThresholdIsNamedWithItsGroup) {
  const auto d = ai_classify::decide_semantic(config_, protos_, unit_axis(24), "x", "/d/x", "/d");
  EXPECT_EQ(d.key, "兜底/待分类");
  EXPECT_EQ(d.item.category_id, "pending");
  EXPECT_EQ(d.item.tag, "待分类");
  EXPECT_EQ(d.item.target_folder, "/d/兜底/待分类");
  EXPECT_EQ(d.item.reason, fmt::format("Semantic classification ({})", ai_classify::match_text(d.item.confidence)));
}

}  // namespace
