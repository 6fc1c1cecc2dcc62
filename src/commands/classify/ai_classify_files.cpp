/*
 * Runs the built-in classification and supplies two helpers for it: one takes the primary index
 * out of the registry as a semantic index, the other turns progress reports into events. The index
 * may be empty, in which case the classifier receives a null pointer.
 */
#include "commands/classify/ai_classify_files.h"

#include <mutex>

#include "ai_classify/classify_run.h"
#include "commands/index/index_registry_ops.h"

namespace commands {

std::shared_ptr<const ai_classify::SemanticIndex> primary_semantic_index(const VectorIndexState& state) {
  // Declared outside the block so that the handle outlives the lock and the conversion below runs
  // unlocked.
  SharedIndex index;
  {
    std::lock_guard lock(state->mutex);
    index = primary(state->registry);
  }
  return ai_classify::semantic_index_of(std::move(index));
}

ai_classify::ProgressFn classify_progress_events(const EventSink& sink) {
  return [&sink](std::uint64_t processed, std::uint64_t total, std::string_view phase) {
    // The payload owns a copy of the phase, since the string_view is only borrowed.
    const ai_classify::ClassifyProgressPayload payload{processed, total, std::string(phase)};
    sink.emit(ai_classify::kClassifyProgressEvent, common::record_tree(payload));
  };
}

ai_classify::ClassifyPlan ai_classify_files(const VectorIndexState& state, const EventSink& sink,
                                            const std::optional<std::filesystem::path>& pdf_tool,
                                            std::vector<ai_classify::FileTriple> files,
                                            const std::optional<std::string>& strategy, platform::FileSystem& seam) {
  const auto index = primary_semantic_index(state);
  // The default replaces only an absent strategy; an empty string is passed on as it is.
  return ai_classify::classify_files(std::move(files), strategy.value_or(std::string(kDefaultStrategy)), index.get(),
                                     pdf_tool, classify_progress_events(sink), seam);
}

}  // namespace commands
