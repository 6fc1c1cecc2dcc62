/*
 * Runs the model download and sends each progress report two ways: as a readable line to the log
 * and as an event to the sink.
 */
#include "commands/index/download_embedding_model.h"

#include <fmt/format.h>

#include "vector_index/model_download.h"
#include "platform/file_ops.h"

namespace commands {

error::Result<std::string, std::string> download_embedding_model(const EventSink& sink,
                                                                 const std::shared_ptr<platform::FileSystem>& files) {
  // Captures the sink and the file system by reference, so it must not be used after this call
  // ends; `files` must not be null.
  auto progress = [&sink, &files = *files](const std::string& source, std::uint64_t downloaded, std::uint64_t total,
                                           bool is_tokenizer) {
    const auto pct = vector_index::download_percent(downloaded, total);
    const std::string line = is_tokenizer
                                 ? fmt::format("Downloading Tokenizer from {}: {}%", source, pct)
                                 : fmt::format("Downloading multilingual-e5-small model from {}: {}%", source, pct);
    files.log(line);
    // The event gets the raw byte counts, not the percentage computed for the log.
    sink.emit("model-download-progress",
              vector_index::download_progress_payload(source, downloaded, total, is_tokenizer));
  };
  return vector_index::download_model(progress, vector_index::DownloadSettings::from_env(), *files);
}

}  // namespace commands
