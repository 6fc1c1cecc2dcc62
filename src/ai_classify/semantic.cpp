/*
 * Ranks the categories for a file by comparing its vector with embedded descriptions of each
 * category. `build_prototypes` prepares those once, and `decide_semantic` then scores, sorts and
 * words the outcome for each file. Two numbers come out of this and must not be mixed up: the raw
 * best score is held against the scheme's thresholds and picks the category, while the confidence
 * only tells how clearly the winner leads and is reported in the item. Nothing is kept between
 * calls.
 */
#include "ai_classify/semantic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "common/text.h"

namespace ai_classify {
namespace {

// Must equal the number of strings `prototype_texts` returns. The count check in
// `build_prototypes` compares with the texts actually made, so it would not notice a difference,
// and vectors would go to the wrong children or be read past the end.
constexpr std::size_t kTextsPerChild = 3;

// The casts matter: `std::isspace` is undefined for negative values, which UTF-8 bytes above 127
// are where `char` is signed.
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Trailing blanks leave an empty span. It is dropped because an empty keyword would be found
    // in every file name.
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

float norm_of(const Vector& v) {
  float sum = 0.0f;
  for (const float x : v) sum += x * x;
  return std::sqrt(sum);
}

// The best cosine that is a number; the lowest finite value when none is.
float best_cosine(const CatProtos& protos, const Vector& vector) {
  float best = std::numeric_limits<float>::lowest();
  bool any = false;
  for (const auto& prototype : protos.vectors) {
    const float c = cosine(vector, prototype);
    // A NaN that got into a score would break the ordering `std::stable_sort` relies on.
    if (std::isnan(c)) continue;
    best = any ? std::max(best, c) : c;
    any = true;
  }
  return best;
}

// Counts keywords, not occurrences, and overlapping ones each count: "发票抬头.pdf" scores two for
// finance, through 发票 and 发票抬头. The caller must lower the name; the keywords are lowered here.
std::size_t keyword_hits(const CatProtos& protos, std::string_view lower_name) {
  std::size_t hits = 0;
  for (const auto& keyword : protos.keywords) {
    if (lower_name.find(common::to_lower(keyword)) != std::string_view::npos) ++hits;
  }
  return hits;
}

ClassifyItem semantic_item(std::string_view name, std::string_view path, float confidence) {
  ClassifyItem item;
  item.file_path = std::string(path);
  item.file_name = std::string(name);
  item.confidence = confidence;
  return item;
}

}  // namespace

std::vector<std::string> prototype_texts(const CategoryChild& child) {
  return {child.name, child.keywords, fmt::format("{} {}", child.name, child.keywords)};
}

// Flattens all texts into one list and cuts the result up by position, so the encoder must keep
// the order: child 2 owns vectors 6, 7 and 8. Callers have to check for an empty result before
// scoring.
std::vector<CatProtos> build_prototypes(const ClassifyConfig& config, const SemanticIndex& index) {
  std::vector<const CategoryChild*> children;
  std::vector<std::string> texts;
  for (const auto& group : config.groups) {
    for (const auto& child : group.children) {
      children.push_back(&child);
      for (auto& text : prototype_texts(child)) texts.push_back(std::move(text));
    }
  }
  auto encoded = index.encode_passage_batch(texts);
  if (!encoded) {
    std::fputs(fmt::format("Failed to batch-encode category prototypes: {}\n", encoded.error().to_string()).c_str(),
               stderr);
    return {};
  }
  auto& vectors = encoded.value();
  if (vectors.size() != texts.size()) {
    std::fputs(
        fmt::format("Category prototype count mismatch: expected {} actual {}\n", texts.size(), vectors.size()).c_str(),
        stderr);
    return {};
  }
  std::vector<CatProtos> protos;
  protos.reserve(children.size());
  for (std::size_t c = 0; c < children.size(); ++c) {
    const auto& child = *children[c];
    CatProtos entry{child.id, child.name, {}, split_words(child.keywords)};
    // The category's own name earns the bonus too.
    entry.keywords.push_back(child.name);
    for (std::size_t k = 0; k < kTextsPerChild; ++k)
      entry.vectors.push_back(std::move(vectors[c * kTextsPerChild + k]));
    protos.push_back(std::move(entry));
  }
  return protos;
}

// The norms cover the full vectors while the product covers the shared prefix, so surplus
// components pull the result towards 0: {3, 4} against {1} gives 3 / (5 * 1) = 0.6.
float cosine(const Vector& a, const Vector& b) {
  const std::size_t n = std::min(a.size(), b.size());
  float dot = 0.0f;
  for (std::size_t i = 0; i < n; ++i) dot += a[i] * b[i];
  const float na = norm_of(a);
  const float nb = norm_of(b);
  if (na < kNormFloor || nb < kNormFloor) return 0.0f;
  return dot / (na * nb);
}

std::vector<CategoryScore> score_categories(const std::vector<CatProtos>& protos, const Vector& vector,
                                            std::string_view lower_name) {
  std::vector<CategoryScore> scores;
  scores.reserve(protos.size());
  for (const auto& entry : protos) {
    // The cap limits the bonus to 0.09, so a long keyword list cannot outweigh the embedding. A
    // cosine of 0.60 with five hits scores 0.69.
    const auto hits = std::min(keyword_hits(entry, lower_name), kMaxKeywordHits);
    scores.push_back({entry.id, entry.name, best_cosine(entry, vector) + kKeywordBonus * static_cast<float>(hits)});
  }
  std::stable_sort(scores.begin(), scores.end(),
                   [](const CategoryScore& a, const CategoryScore& b) { return a.score > b.score; });
  return scores;
}

float semantic_confidence(const std::vector<CategoryScore>& sorted) {
  if (sorted.empty()) return 0.0f;
  const float s0 = sorted[0].score;
  float sum = 0.0f;
  for (std::size_t i = 0; i < std::min(sorted.size(), kSoftmaxTop); ++i) {
    // Measured from the best score, the first term is 1 and the others at most 1, so the sum
    // cannot overflow or reach zero.
    sum += std::exp((sorted[i].score - s0) / kSoftmaxTemperature);
  }
  float margin = 1.0f;
  if (sorted.size() > 1) {
    const float lead = std::max(s0 - sorted[1].score, 0.0f);
    margin = 1.0f / (1.0f + std::exp(-lead / kMarginScale));
  }
  return std::clamp(margin / sum, 0.0f, 1.0f);
}

std::string match_text(float confidence) { return fmt::format("Match {:.0f}%", confidence * 100.0f); }

SemanticDecision decide_semantic(const ClassifyConfig& config, const std::vector<CatProtos>& protos,
                                 const Vector& vector, std::string_view name, std::string_view path,
                                 std::string_view parent) {
  const auto scores = score_categories(protos, vector, common::to_lower(name));
  const float confidence = semantic_confidence(scores);
  const std::string match = match_text(confidence);
  // `front` is undefined on an empty list, hence the need for prototypes.
  const CategoryScore& best = scores.front();
  SemanticDecision decision{{}, semantic_item(name, path, confidence)};
  ClassifyItem& item = decision.item;
  if (best.score >= config.low_threshold) {
    // The group is looked up by id, so `config` should be the scheme the prototypes were built
    // from; otherwise the key may start with the unknown-parent name.
    decision.key = fmt::format("{}/{}", ClassifyConfig::find_parent_name(config.groups, best.id), best.name);
    item.category_id = best.id;
    item.tag = best.name;
    item.reason = best.score >= config.high_threshold ? fmt::format("Semantic classification ({})", match)
                                                      : fmt::format("Low confidence ({}, please confirm)", match);
  } else {
    decision.key = std::string(kPendingName);
    item.category_id = std::string(kPendingId);
    item.tag = std::string(kPendingName);
    item.reason = fmt::format("Match too low ({}), moved to uncategorized", match);
  }
  // Set after both branches from the same key, so category and target folder cannot disagree.
  item.category = decision.key;
  item.target_folder = fmt::format("{}/{}", parent, decision.key);
  return decision;
}

}  // namespace ai_classify
