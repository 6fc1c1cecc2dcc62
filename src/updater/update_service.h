// The updater as the shell offers it to the page: `check` answers the offered release (or
// null) under a resource id, `download_and_install` installs the release of that id. Safe from
// any thread; each call blocks while it talks to the network, so hosts run it off their main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/json.h"
#include "config/app_context.h"
#include "error/result.h"
#include "updater/updater.h"

namespace updater {

// The updater settings of the context (`updater`, the program's `version`) for the program at `target`.
// SORVANTA_UPDATE_ENDPOINT, SORVANTA_UPDATE_PUBKEY and SORVANTA_UPDATE_CA_FILE, when set and not empty, replace the
// endpoint list, the key and the trust anchors (a self-hosted update server, tests).
Settings settings_from(const config::UpdaterConfig& updater, const std::string& version,
                       const std::filesystem::path& target, const std::function<const char*(const char*)>& getenv);

class UpdateService {
 public:
  // An install writes through `files`.
  UpdateService(Settings settings, std::shared_ptr<platform::FileSystem> files);

  // null when there is no newer release, else {"rid", "currentVersion", "version", "date",
  // "body"}: what the page uses, none of the manifest's other members.
  error::Result<common::Json, std::string> check();

  // Installs the release `check` answered under `rid` (the latest one when `rid` is absent).
  // One install at a time.
  error::Result<error::Unit, std::string> download_and_install(std::optional<std::uint64_t> rid,
                                                               const ProgressSink& progress);

 private:
  error::Result<net::HttpClient, std::string> client() const;

  Settings settings_;
  std::shared_ptr<platform::FileSystem> files_;
  std::mutex mutex_;
  std::map<std::uint64_t, Release> offers_;
  std::uint64_t next_rid_ = 1;
  bool installing_ = false;
};

}  // namespace updater
