// `classify_files`: a list of files to a plan, by month ("by-time") or by the built-in scheme
// (rules first, then semantic scoring when an index is given). Synchronous and long: run it on
// the blocking pool. Never fails; failures inside are absorbed into the plan.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "ai_classify/progress.h"
#include "ai_classify/records.h"
#include "ai_classify/semantic_index.h"
#include "platform/file_ops_fwd.h"

namespace ai_classify {

inline constexpr std::string_view kByTime = "by-time";
inline constexpr std::size_t kGroupingLimit = 49;  // runs of at most this many files are grouped

// Every file is read through `seam`.
ClassifyPlan classify_files(std::vector<FileTriple> files, std::string_view strategy, const SemanticIndex* index,
                            const std::optional<std::filesystem::path>& pdf_helper, const ProgressFn& progress,
                            platform::FileSystem& seam);

// Merges the categories of a small plan into their groups (待分类 stays; unknown keys go to 待分类).
void group_small_plan(ClassifyPlan& plan);

// Every category key mapped to its id in the built-in scheme (empty when not in it).
void fill_category_ids(ClassifyPlan& plan);

// The mean of the confidences (32-bit, in order); 0 for none.
float average_confidence(const std::vector<float>& confidences);

}  // namespace ai_classify
