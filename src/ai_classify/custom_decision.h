// Deciding one file's category under a user-described scheme, from its embedding and the
// match words found in its name and text. Pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai_classify/semantic_index.h"

namespace ai_classify {

// One category of a user-described scheme, ready for scoring.
struct CustomCat {
  std::string id;                        // "custom:{position}"
  std::string name;                      // display name, tag and folder name
  std::vector<std::string> match_words;  // keywords, then the name
  std::vector<Vector> prototypes;        // embeddings of its prototype texts
};

struct CustomDecision {
  std::optional<std::size_t> category;  // index into the categories; nothing: the fallback
  float confidence = 0.0f;
  std::string reason;
};

// The decision for a file with embedding `vector`, `name` and `text` (either case) among
// `categories` (not empty). Keyword hits override similarity; one category takes every file;
// otherwise a best score from 0.38 places the file when it is high (0.6) or clearly ahead
// (gap 0.1), else the file goes to the fallback.
CustomDecision decide_custom(const std::vector<CustomCat>& categories, const Vector& vector, std::string_view name,
                             std::string_view text);

}  // namespace ai_classify
