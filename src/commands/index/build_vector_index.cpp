#include "commands/index/build_vector_index.h"

#include <fmt/format.h>

#include "commands/index/get_index_log.h"
#include "commands/index/index_progress.h"
#include "commands/index/index_registry_ops.h"
#include "commands/index/register_root.h"
#include "services/index_db_path.h"
#include "platform/regular_file.h"
#include "vector_index/database_files.h"
#include "vector_index/model_files.h"

namespace commands {
namespace {

// The answer for a root whose last build completed and whose index holds files.
std::optional<std::string> already_built(const VectorIndexState& state, const std::string& root, bool use_int8) {
  auto index = open_and_register(state, root, use_int8);
  if (!index) return std::nullopt;  // the build meets the failure again
  const auto stats = index.value()->get_stats();
  if (stats.indexed_root != root || stats.file_count == 0) return std::nullopt;
  return fmt::format("Index already exists: {} files ({} chunks)", stats.file_count, stats.chunk_count);
}

// The refusal when a name the build writes to is taken by a link or anything but a regular file.
std::optional<std::string> refuse_taken_names(const std::string& root, platform::FileSystem& files) {
  auto names = vector_index::database_names(std::filesystem::path(root) / kIndexDbName);
  names.push_back(std::filesystem::path(root) / kIndexLogName);
  if (auto taken = platform::first_taken_name(names, files)) return fmt::format("Index build refused: {}", *taken);
  return std::nullopt;
}

}  // namespace

error::Result<std::string, std::string> build_vector_index(IndexBuildJob job, runtime::Runtime& runtime) {
  const std::string& root = job.root;
  const auto model = vector_index::get_model_status(*job.files);
  if (!model.model_downloaded || !model.tokenizer_downloaded) {
    return error::err(std::string("Model not downloaded, please download first"));
  }
  if (auto refused = refuse_taken_names(root, *job.files)) return error::err(std::move(*refused));
  auto slot = claim_build(root);
  if (!slot) return error::err(fmt::format("Index build already running: {}", root));
  if (auto done = already_built(job.state, root, job.use_int8)) return *done;
  job.events->emit(kIndexProgressEvent, common::record_tree(IndexProgressPayload{.phase = "scan"}));
  auto held = std::make_shared<BuildSlot>(std::move(*slot));
  runtime.spawn_blocking([job = std::move(job), held]() mutable {
    try {
      run_index_build(job, *held);
    } catch (const std::exception& e) {
      fmt::print(stderr, "Index build ended abnormally: {}\n", e.what());
    }
    // Free the folder before the task counts as finished, not when the pool drops the closure.
    held.reset();
  });
  return std::string("Index build started in background");
}

}  // namespace commands
