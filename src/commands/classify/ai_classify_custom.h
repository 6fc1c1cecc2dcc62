// Command `ai_classify_custom` (async, blocking pool): classifies the listed files by the
// scheme the user typed, with the primary index's engine or, when no folder is indexed, an
// engine loaded through an encode-only index database in a private temporary folder that is
// removed when the run ends. Sends `classify-progress` events; answers the plan.
// Errors (plain messages): "Semantic model not downloaded. Please download it in AI index
// settings first" (no index and the model files incomplete; nothing is created), "Failed to
// load semantic model: {}", and the run's own (custom_run.h). The row's failure: "Task
// execution failed: {}".
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai_classify/records.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"
#include "services/event_sink.h"
#include "services/index_registry.h"

namespace commands {

inline constexpr std::string_view kEncodeOnlyDb = "sorvanta_encode_only.db";

// Runs on the calling (blocking-pool) thread; PDFs are read with the helper at `pdf_tool`, every
// file through `seam`, the temporary folder and the encode-only index too.
error::AppResult<ai_classify::ClassifyPlan> ai_classify_custom(const VectorIndexState& state, const EventSink& sink,
                                                               const std::optional<std::filesystem::path>& pdf_tool,
                                                               std::vector<ai_classify::FileTriple> files,
                                                               const std::string& scheme_text,
                                                               const std::shared_ptr<platform::FileSystem>& seam);

}  // namespace commands
