// Fetching the model files: probe both sources, choose the first, then fetch each missing
// file with resume (Range), three attempts per URL and the other source as fallback.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "error/result.h"
#include "net/http_client.h"
#include "platform/file_ops_fwd.h"
#include "vector_index/model_files.h"
#include "vector_index/model_sources.h"

namespace vector_index {

// (source label, bytes on disk so far, expected total or 0, is-tokenizer flag); called on the
// downloading thread once per received piece and once before each file.
using DownloadProgress =
    std::function<void(const std::string& source, std::uint64_t downloaded, std::uint64_t total, bool is_tokenizer)>;

struct DownloadSettings {
  ModelSources sources;
  std::filesystem::path model_dir;
  std::optional<std::string> language;  // the system language, for the choice of the first source
  std::chrono::milliseconds connect_timeout{15'000};
  std::chrono::milliseconds request_timeout{600'000};
  std::chrono::milliseconds probe_limit{6'000};
  net::GetLimits limits;                            // 30 s for the headers, 30 s per piece, at least 1 KiB/s over 30 s
  double retry_scale = 1.0;                         // multiplies the 2 s / 4 s waits between attempts
  std::uint64_t model_ceiling = kModelSizeCeiling;  // most bytes model.onnx may have
  std::uint64_t tokenizer_ceiling = kTokenizerSizeCeiling;  // most bytes tokenizer.json may have

  // The sources of the environment, the model folder, the preferred language, and
  // SORVANTA_DOWNLOAD_RETRY_SCALE (a non-negative number) when set.
  static DownloadSettings from_env();
};

// The whole download into `settings.model_dir`: "Model download complete" once both files are
// present (nothing fetched when they already are), else "Model download failed: {}" with the
// cause. Downloads in one process run one at a time; a second waits for the first, then finds
// its files in place. Every file step goes through `files`. Blocks; run it off the thread that
// delivers requests.
error::Result<std::string, std::string> download_model(const DownloadProgress& progress,
                                                       const DownloadSettings& settings, platform::FileSystem& files);

// HEAD `url` within `limit`: reachable when any status below 500 answers. One line on stderr.
bool probe_url(const net::HttpClient& client, const std::string& url, std::chrono::milliseconds limit);

// One file from `urls` in order; the last URL's error when all fail.
error::Result<error::Unit, std::string> download_file(const net::HttpClient& client,
                                                      const std::vector<std::string>& urls,
                                                      const std::filesystem::path& target, bool is_model,
                                                      const DownloadProgress& progress,
                                                      const DownloadSettings& settings, platform::FileSystem& files);

// Up to three attempts from one URL, resuming from `target`.partial. A finished file must
// reach its size floor, and a tokenizer must load, before it replaces `target`. A response
// whose length would take the file past its ceiling is refused ("Download refused: the server
// announces {} bytes, more than the {} a {} may have"); a body that passes it is cut, its
// partial file deleted ("Download refused: more than {} bytes received for {}"); a body under
// the low-speed rule counts as stalled ("Data transfer stalled (under {} bytes/s for {})") and
// is retried from what is on disk. A tokenizer that does not load is deleted too.
error::Result<error::Unit, std::string> download_file_once(const net::HttpClient& client, const std::string& url,
                                                           const std::filesystem::path& target, bool is_model,
                                                           const DownloadProgress& progress,
                                                           const DownloadSettings& settings,
                                                           platform::FileSystem& files);

// Whole percent of downloaded over total, 0 to 100; 0 when total is 0.
std::uint32_t download_percent(std::uint64_t downloaded, std::uint64_t total);

// The `model-download-progress` payload, keys in alphabetical order.
common::Json download_progress_payload(const std::string& source, std::uint64_t downloaded, std::uint64_t total,
                                       bool is_tokenizer);

}  // namespace vector_index
