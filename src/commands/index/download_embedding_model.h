// Command `download_embedding_model` (async, on a worker): fetches the missing model files and reports progress.
#pragma once

#include <memory>
#include <string>

#include "runtime/app_handle.h"
#include "error/result.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Runs the whole download (blocking; a worker-pool task). Emits `model-download-progress`
// {downloaded, is_tokenizer, pct, source, total} per received piece and writes one progress
// line per piece to the log of `files`, through which every file of the download goes. Answers
// "Model download complete" or "Model download failed: {}".
error::Result<std::string, std::string> download_embedding_model(const std::shared_ptr<app::AppHandle>& app,
                                                                 const std::shared_ptr<platform::FileSystem>& files);

}  // namespace commands
