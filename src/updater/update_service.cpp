/*
 * Carries the state between a check and an install: `check` stores the release it found under a
 * fresh id, and `download_and_install` looks that id up and runs the install. The mutex guards the
 * offers, the id counter and the installing flag, and is not held during network work. Both calls
 * build their own HTTP client from the settings.
 */
#include "updater/update_service.h"

#include <fmt/format.h>

namespace updater {
namespace {

using common::Json;

std::optional<std::string> setting(const std::function<const char*(const char*)>& getenv, const char* name) {
  const char* value = getenv(name);
  // A variable set to the empty string counts as unset, so `SORVANTA_UPDATE_ENDPOINT=` keeps the
  // configured list.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

Settings settings_from(const config::UpdaterConfig& updater, const std::string& version,
                       const std::filesystem::path& target, const std::function<const char*(const char*)>& getenv) {
  Settings settings;
  settings.endpoints = updater.endpoints;
  settings.pubkey = updater.pubkey;
  settings.current_version = version;
  settings.target = target;
  // The one address replaces the whole list, so no configured endpoint remains as a fallback.
  if (auto endpoint = setting(getenv, "SORVANTA_UPDATE_ENDPOINT")) settings.endpoints = {*endpoint};
  if (auto key = setting(getenv, "SORVANTA_UPDATE_PUBKEY")) settings.pubkey = *key;
  if (auto ca = setting(getenv, "SORVANTA_UPDATE_CA_FILE")) settings.ca_file = *ca;
  return settings;
}

UpdateService::UpdateService(Settings settings, std::shared_ptr<platform::FileSystem> files)
    : settings_(std::move(settings)), files_(std::move(files)) {}

error::Result<net::HttpClient, std::string> UpdateService::client() const {
  auto client = net::HttpClient::create(std::chrono::seconds(15), std::chrono::minutes(30));
  if (!client) return client;
  client.value().ca_file = settings_.ca_file;
  return client;
}

error::Result<Json, std::string> UpdateService::check() {
  auto http = client();
  if (!http) return error::err(std::move(http).error());
  auto found = updater::check(settings_, http.value());
  if (!found) return error::err(std::move(found).error());
  // Returns before the offers are touched, so an earlier offer keeps its id when this check finds
  // nothing newer.
  if (!found.value()) return Json(nullptr);
  Release release = std::move(*found.value());
  std::lock_guard lock(mutex_);
  const std::uint64_t rid = next_rid_++;
  // Built before the release is moved into the map, because it still reads the version, date and
  // notes.
  Json answer{{"rid", rid},
              {"currentVersion", settings_.current_version},
              {"version", release.version},
              {"date", optional_text(release.date)},
              {"body", optional_text(release.notes)}};
  offers_.clear();  // only the latest offer can be installed
  offers_.emplace(rid, std::move(release));
  return answer;
}

error::Result<error::Unit, std::string> UpdateService::download_and_install(std::optional<std::uint64_t> rid,
                                                                            const ProgressSink& progress) {
  Release release;
  {
    std::lock_guard lock(mutex_);
    if (installing_) return error::err(std::string("an update is already being installed"));
    // Ids only grow and the map is sorted by them, so its last entry is the latest offer. The
    // empty case comes first because `std::prev` on an empty map is undefined.
    auto it = rid ? offers_.find(*rid) : (offers_.empty() ? offers_.end() : std::prev(offers_.end()));
    if (it == offers_.end()) return error::err(std::string("no update has been offered; check for one first"));
    // Copied, since a check running during the install may clear the map, and a failed install can
    // be tried again under the same id.
    release = it->second;
    installing_ = true;
  }
  auto http = client();
  // A client that could not be made becomes a result instead of an early return, so the flag below
  // is cleared on that path too.
  auto installed = http ? updater::download_and_install(settings_, *files_, http.value(), release, progress)
                        : error::Result<error::Unit, std::string>(error::err(std::move(http).error()));
  std::lock_guard lock(mutex_);
  installing_ = false;
  return installed;
}

}  // namespace updater
