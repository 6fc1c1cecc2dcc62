// The background build of one folder: walk, choose, skip what is current, then PDF metadata,
// PDF and office text, plain text; progress as `index-progress` events and lines in the
// folder's build log. Runs on one thread; the per-file work of a batch runs in parallel.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "commands/index/running_builds.h"
#include "platform/file_ops_fwd.h"
#include "services/event_sink.h"
#include "services/index_registry.h"

namespace commands {

inline constexpr std::size_t kPdfBatch = 50;
inline constexpr std::size_t kOfficeBatch = 50;
inline constexpr std::size_t kTextBatch = 100;

struct IndexBuildJob {
  std::shared_ptr<const EventSink> events = std::make_shared<NoEvents>();  // `index-progress`
  std::optional<std::filesystem::path> pdf_tool;  // the PDF helper; none: PDFs keep their metadata only
  VectorIndexState state;
  std::string root;
  bool use_int8 = true;
  std::shared_ptr<platform::FileSystem> files;  // the seam of every file the build touches
};

// Runs the whole build; `slot` keeps the folder claimed until it returns. A cancelled build
// stops after its current batch, logs "Index build cancelled" and leaves the index as
// stored so far (the next build goes on from there).
void run_index_build(const IndexBuildJob& job, const BuildSlot& slot);

}  // namespace commands
