// `classify_files_custom`: a list of files to a plan by a scheme that the user describes in
// text (custom_scheme.h), with an embedding engine. Synchronous and long: run it on the
// blocking pool.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "ai_classify/progress.h"
#include "ai_classify/records.h"
#include "ai_classify/semantic_index.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace ai_classify {

inline constexpr std::string_view kSchemeEmpty =
    "Classify scheme is empty. Please describe how you want to organize files first";
inline constexpr std::string_view kNoEngine = "Semantic model not loaded, cannot classify by custom scheme";

// Reads the scheme, embeds each category's prototype texts ("query: " first), sets protected
// files apart, reads every other file's text on the data-parallel pool ("extract" progress),
// embeds the texts 64 at a time ("encode" progress before each batch) and places each file by
// `decide_custom`: under its category's name, or under "待分类" (id "pending"), with the target
// folder beside the file. A batch that cannot be embedded lists its files as unclassified
// ("File encoding failed"). Fails (plain message) with `kSchemeEmpty`, `kNoEngine` or
// "Failed to encode category prototypes: {}". Every file is read through `seam`.
error::AppResult<ClassifyPlan> classify_files_custom(std::vector<FileTriple> files, std::string_view scheme_text,
                                                     const SemanticIndex* engine,
                                                     const std::optional<std::filesystem::path>& pdf_helper,
                                                     const ProgressFn& progress, platform::FileSystem& seam);

}  // namespace ai_classify
