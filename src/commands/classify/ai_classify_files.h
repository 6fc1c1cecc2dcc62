// Command `ai_classify_files` (async, blocking pool): classifies the listed files by month or
// by the built-in scheme with the primary index (when one opens) and the PDF helper, sending
// `classify-progress` events; answers the plan. The row's failure: "Task execution failed: {}".
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai_classify/progress.h"
#include "ai_classify/records.h"
#include "ai_classify/semantic_index.h"
#include "platform/file_ops_fwd.h"
#include "services/event_sink.h"
#include "services/index_registry.h"

namespace commands {

// "by-type" when the front end sends no strategy.
inline constexpr std::string_view kDefaultStrategy = "by-type";

// The primary index as a run's semantic index; the registry's lock is held only while it is
// taken. Nothing when no folder is registered or its index does not open.
std::shared_ptr<const ai_classify::SemanticIndex> primary_semantic_index(const VectorIndexState& state);

// Progress that sends each report to `sink` as a `classify-progress` event. `sink` is
// borrowed: it must outlive the progress.
ai_classify::ProgressFn classify_progress_events(const EventSink& sink);

// Runs on the calling (blocking-pool) thread; PDFs are read with the helper at `pdf_tool`, every
// file through `seam`.
ai_classify::ClassifyPlan ai_classify_files(const VectorIndexState& state, const EventSink& sink,
                                            const std::optional<std::filesystem::path>& pdf_tool,
                                            std::vector<ai_classify::FileTriple> files,
                                            const std::optional<std::string>& strategy, platform::FileSystem& seam);

}  // namespace commands
