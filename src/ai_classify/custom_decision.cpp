/*
 * Scores every category against one file and turns the ranking into a decision. A score is the
 * best prototype similarity plus small bonuses for match words. The scores are sorted and a
 * confidence is drawn from the ranking; then a keyword hit is looked for before the similarity
 * thresholds are tried. Each check returns at once, so their order decides the outcome.
 */
#include "ai_classify/custom_decision.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ai_classify/semantic.h"
#include "common/text.h"

namespace ai_classify {
namespace {

constexpr float kNameBonus = 0.05f;
constexpr float kTextBonus = 0.02f;
// Further hits add nothing, so words raise a score by at most 0.15 from the name and 0.06 from the
// text.
constexpr std::size_t kMaxCountedHits = 3;
constexpr float kLowestMatch = 0.38f;
constexpr float kDirectMatch = 0.6f;
constexpr float kClearGap = 0.1f;
constexpr float kClearGapFloor = 0.72f;
constexpr float kKeywordFloor = 0.85f;

struct ScoreEntry {
  std::size_t category;
  float score;
  bool keyword;
};

// Counts the words found, not their occurrences, and matches plain substrings: "art" is found in
// "party".
std::size_t hits_in(const std::vector<std::string>& lowered_words, std::string_view lowered) {
  return static_cast<std::size_t>(
      std::count_if(lowered_words.begin(), lowered_words.end(),
                    [&](const std::string& word) { return lowered.find(word) != std::string_view::npos; }));
}

ScoreEntry score_category(const CustomCat& category, std::size_t index, const Vector& vector,
                          std::string_view lowered_name, std::string_view lowered_text) {
  // Starting at minus infinity lets a negative cosine stand as the best one; without prototypes
  // the score rests on the bonuses alone.
  float similarity = category.prototypes.empty() ? 0.0f : -std::numeric_limits<float>::infinity();
  for (const auto& prototype : category.prototypes) similarity = std::max(similarity, cosine(vector, prototype));
  std::vector<std::string> words;
  for (const auto& word : category.match_words) words.push_back(common::to_lower(word));
  const std::size_t name_hits = hits_in(words, lowered_name);
  const std::size_t text_hits = hits_in(words, lowered_text);
  // Similarity 0.50 with two name hits and four text hits gives 0.50 + 0.10 + 0.06 = 0.66.
  const float score = similarity + kNameBonus * static_cast<float>(std::min(name_hits, kMaxCountedHits)) +
                      kTextBonus * static_cast<float>(std::min(text_hits, kMaxCountedHits));
  // One word in the name is enough to count as a keyword match; the text needs two.
  return {index, score, name_hits >= 1 || text_hits >= 2};
}

// Highest first, scheme order among equals; a score that is not a number counts as lowest.
void sort_by_score(std::vector<ScoreEntry>& entries) {
  // NaN compares false with everything, which would break the ordering that the sort requires.
  const auto key = [](const ScoreEntry& e) {
    return std::isnan(e.score) ? -std::numeric_limits<float>::infinity() : e.score;
  };
  std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
}

float confidence_of(const std::vector<CustomCat>& categories, const std::vector<ScoreEntry>& sorted) {
  std::vector<CategoryScore> scores;
  for (const auto& entry : sorted) scores.push_back({categories[entry.category].id, {}, entry.score});
  return semantic_confidence(scores);
}

CustomDecision placed(std::size_t category, float confidence, std::string_view form) {
  // `form` is not a compile-time constant, so fmt::runtime is needed; it must hold one placeholder
  // for the confidence.
  return {category, confidence, fmt::format(fmt::runtime(form), match_text(confidence))};
}

}  // namespace

CustomDecision decide_custom(const std::vector<CustomCat>& categories, const Vector& vector, std::string_view name,
                             std::string_view text) {
  const std::string lowered_name = common::to_lower(name);
  const std::string lowered_text = common::to_lower(text);
  std::vector<ScoreEntry> sorted;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    sorted.push_back(score_category(categories[i], i, vector, lowered_name, lowered_text));
  }
  sort_by_score(sorted);
  const float c = confidence_of(categories, sorted);

  const ScoreEntry* keyword = nullptr;
  for (const auto& entry : sorted) {
    // Entries come highest first, so >= replaces the choice only on a tie: among keyword
    // categories with equal scores the last in scheme order wins.
    if (entry.keyword && (keyword == nullptr || entry.score >= keyword->score)) keyword = &entry;
  }
  if (keyword != nullptr) return placed(keyword->category, std::max(c, kKeywordFloor), "Keyword match ({})");
  // Must stay ahead of the read of sorted[1], which needs a second entry.
  if (sorted.size() == 1) return placed(sorted[0].category, 1.0f, "Semantic match ({})");

  const float s0 = sorted[0].score;
  const float gap = std::max(s0 - sorted[1].score, 0.0f);
  const float boosted = std::max(c, kClearGapFloor);
  // A best score of 0.65 against 0.50 is placed with at least 0.72 confidence, and against 0.60
  // with c unchanged. Below 0.6 the gap is required: 0.45 against 0.30 is placed with a request to
  // confirm, while 0.45 against 0.40 goes to the fallback.
  if (s0 >= kLowestMatch && s0 >= kDirectMatch) {
    return placed(sorted[0].category, gap >= kClearGap ? boosted : c, "Semantic match ({})");
  }
  if (s0 >= kLowestMatch && gap >= kClearGap) {
    return placed(sorted[0].category, boosted, "Best relative match ({}, please confirm)");
  }
  return {std::nullopt, c,
          fmt::format("Match with custom category too low ({}), moved to uncategorized", match_text(c))};
}

}  // namespace ai_classify
