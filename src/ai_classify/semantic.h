// Semantic scoring: category prototypes embedded once per run, each file's vector compared
// with them (cosine plus a file-name keyword bonus), a softmax-and-margin confidence, and the
// decision of the built-in scheme by the best score.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ai_classify/records.h"
#include "ai_classify/scheme.h"
#include "ai_classify/semantic_index.h"

namespace ai_classify {

inline constexpr float kNormFloor = 1e-8f;
inline constexpr float kKeywordBonus = 0.03f;
inline constexpr std::size_t kMaxKeywordHits = 3;
inline constexpr float kSoftmaxTemperature = 0.06f;
inline constexpr std::size_t kSoftmaxTop = 8;
inline constexpr float kMarginScale = 0.02f;

// One category's prototypes: its embeddings and the words that earn the name bonus.
struct CatProtos {
  std::string id;
  std::string name;
  std::vector<Vector> vectors;
  std::vector<std::string> keywords;  // as written (compared lower-cased)
};

struct CategoryScore {
  std::string id;
  std::string name;
  float score = 0.0f;
};

// The three prototype texts of a child: its name, its keywords, "name keywords".
std::vector<std::string> prototype_texts(const CategoryChild& child);

// Every child of the scheme with its three prototype vectors, in scheme order, from one encoder
// call. Empty (with a line on standard error) when encoding fails or the count is wrong.
std::vector<CatProtos> build_prototypes(const ClassifyConfig& config, const SemanticIndex& index);

// Cosine over the common prefix of both vectors; 0 when a norm is below the floor.
float cosine(const Vector& a, const Vector& b);

// Every category's best cosine plus the keyword bonus for the lower-cased file name, best
// first (stable: equal scores keep the prototypes' order).
std::vector<CategoryScore> score_categories(const std::vector<CatProtos>& protos, const Vector& vector,
                                            std::string_view lower_name);

// margin / softmax-sum over the sorted scores, clamped to [0, 1]; 0 for no scores.
float semantic_confidence(const std::vector<CategoryScore>& sorted);

// "Match {:.0}%" of the confidence.
std::string match_text(float confidence);

// A file placed by the semantic stage: the category key the run files it under, and its item.
struct SemanticDecision {
  std::string key;
  ClassifyItem item;
};

// The built-in scheme's decision for one file by its best score (`protos` not empty).
SemanticDecision decide_semantic(const ClassifyConfig& config, const std::vector<CatProtos>& protos,
                                 const Vector& vector, std::string_view name, std::string_view path,
                                 std::string_view parent);

}  // namespace ai_classify
