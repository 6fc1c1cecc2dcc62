// Command `build_vector_index` (async): starts the background build of one folder and answers at once.
#pragma once

#include <memory>
#include <string>

#include "services/index_registry.h"
#include "commands/index/index_build_task.h"
#include "error/result.h"
#include "runtime/runtime.h"

namespace commands {

// "Index already exists: {} files ({} chunks)" for a completed build whose index holds files,
// else "Index build started in background" once the build runs on `runtime`'s blocking pool.
// Errors: "Model not downloaded, please download first"; "Index build refused: {path} is a link
// or not a regular file" when the folder's `.sorvanta_index.log`, `.sorvanta_vectors.db` or one
// of the database's companions is anything but a regular file (whoever made the folder chose
// what is there); "Index build already running: {}" while a build of the same folder runs.
// The build is `job` (its root, its events, the PDF helper, the seam its walk goes through).
error::Result<std::string, std::string> build_vector_index(IndexBuildJob job, runtime::Runtime& runtime);

}  // namespace commands
