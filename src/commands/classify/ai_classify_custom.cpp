/*
 * Classifies files by a scheme the user typed and picks the engine for it. The primary index from
 * the registry is tried first; without one, the model files are checked, a private temporary
 * folder is made and an index database is opened there just to load the engine. Both ways end in
 * run_with, which passes the engine, the PDF helper and the progress events to the classifier.
 */
#include "commands/classify/ai_classify_custom.h"

#include <mutex>

#include <fmt/format.h>

#include "ai_classify/custom_run.h"
#include "commands/classify/ai_classify_files.h"
#include "commands/index/index_registry_ops.h"
#include "platform/file_ops.h"
#include "vector_index/model_files.h"
#include "vector_index/vector_index.h"

namespace commands {
namespace {

using error::AppError;

constexpr std::string_view kNotDownloaded =
    "Semantic model not downloaded. Please download it in AI index settings first";

// Shared by the two steps that can fail after the model check, making the folder and opening the
// index, so both report with the same prefix.
error::AppError load_failed(std::string_view why) {
  return AppError::Other(fmt::format("Failed to load semantic model: {}", why));
}

// The handle is taken under the lock and returned, so the long classification runs without holding
// the registry's mutex.
SharedIndex primary_index(const VectorIndexState& state) {
  std::lock_guard lock(state->mutex);
  return primary(state->registry);
}

// The engine loaded through an index database in `folder`, opened only for that.
error::AppResult<SharedIndex> encode_only_index(const platform::PrivateTempDir& folder,
                                                const std::shared_ptr<platform::FileSystem>& seam) {
  // The database lies inside `folder`, so the caller must keep the folder for as long as the
  // returned index is open.
  const auto model_dir = vector_index::get_model_dir();
  auto index = vector_index::VectorIndex::open(folder.path() / kEncodeOnlyDb, model_dir / "model.onnx",
                                               model_dir / "tokenizer.json", true, seam);
  if (!index) return error::err(load_failed(index.error().to_string()));
  return std::move(index).value();
}

error::AppResult<ai_classify::ClassifyPlan> run_with(const SharedIndex& index, const EventSink& sink,
                                                     const std::optional<std::filesystem::path>& pdf_tool,
                                                     std::vector<ai_classify::FileTriple> files,
                                                     const std::string& scheme_text, platform::FileSystem& seam) {
  // The classifier gets only a raw pointer, so this local must hold the engine until the call
  // returns.
  const auto engine = ai_classify::semantic_index_of(index);
  return ai_classify::classify_files_custom(std::move(files), scheme_text, engine.get(), pdf_tool,
                                            classify_progress_events(sink), seam);
}

}  // namespace

error::AppResult<ai_classify::ClassifyPlan> ai_classify_custom(const VectorIndexState& state, const EventSink& sink,
                                                               const std::optional<std::filesystem::path>& pdf_tool,
                                                               std::vector<ai_classify::FileTriple> files,
                                                               const std::string& scheme_text,
                                                               const std::shared_ptr<platform::FileSystem>& seam) {
  // An empty handle is no error here; it leads on to the encode-only way below.
  if (const SharedIndex index = primary_index(state))
    return run_with(index, sink, pdf_tool, std::move(files), scheme_text, *seam);

  const auto status = vector_index::get_model_status(*seam);
  // Both files are needed: with the model present but the tokenizer missing, the run still stops
  // here, before a folder is made.
  if (!status.model_downloaded || !status.tokenizer_downloaded) {
    return error::err(AppError::Other(std::string(kNotDownloaded)));
  }
  // Declared before the index, so the index closes before its folder goes.
  auto folder = seam->make_private_temp_dir("sorvanta-encode");
  if (!folder) return error::err(load_failed(folder.error().message()));
  auto index = encode_only_index(folder.value(), seam);
  if (!index) return error::err(std::move(index).error());
  // The plan is complete before the locals are destroyed, so the engine stays loaded for the whole
  // run.
  return run_with(index.value(), sink, pdf_tool, std::move(files), scheme_text, *seam);
}

}  // namespace commands
