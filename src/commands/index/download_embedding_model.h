// Command `download_embedding_model` (async, on the blocking pool): fetches the missing model files and reports
// progress.
#pragma once

#include <string>

#include "error/result.h"
#include "platform/file_ops_fwd.h"
#include "services/event_sink.h"

namespace commands {

// Runs the whole download before it answers. Sends `model-download-progress`
// {downloaded, is_tokenizer, pct, source, total} to `sink` per received piece and writes one
// progress line per piece to the log of `files`, through which every file of the download goes.
// Answers "Model download complete" or "Model download failed: {}".
error::Result<std::string, std::string> download_embedding_model(const EventSink& sink,
                                                                 const std::shared_ptr<platform::FileSystem>& files);

}  // namespace commands
