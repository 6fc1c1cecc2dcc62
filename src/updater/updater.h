// The updater: asks the configured endpoints for the newest release, and installs a release
// only when it is newer than the running program and its package's signature verifies against
// the configured key. Nothing installed is touched before the check has passed.
#pragma once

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
#include "updater/manifest.h"

namespace updater {

struct Settings {
  std::vector<std::string> endpoints;  // manifest URLs, tried in order; https only
  std::string pubkey;                  // Base64 of a minisign public-key file
  std::string current_version;         // the running program's version
  std::filesystem::path target;        // the program an install replaces
  std::string platform = std::string(platform_key());
  std::string ca_file;                     // trust anchors instead of the system's; empty: the system's
  std::uint64_t max_package = 1ull << 30;  // bytes; a larger package is refused
};

// Progress of a download as the page receives it:
// {"event":"Started","data":{"contentLength":N|null}}, {"event":"Progress","data":{"chunkLength":n}},
// {"event":"Finished"}.
using ProgressSink = std::function<void(const common::Json&)>;

// The newest release when it is newer than the running program; nothing when it is not (or
// when an endpoint answers 204). The error of the last endpoint when none gives a manifest.
error::Result<std::optional<Release>, std::string> check(const Settings& settings, const net::HttpClient& client);

// Downloads `release`'s package into a temporary file beside the program, verifies its
// signature, and only then renames it over the program, every file step through `files`. Any
// failure leaves the program as it was.
error::Result<error::Unit, std::string> download_and_install(const Settings& settings, platform::FileSystem& files,
                                                             const net::HttpClient& client, const Release& release,
                                                             const ProgressSink& progress);

}  // namespace updater
