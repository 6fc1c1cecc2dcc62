/*
 * Keeps a process-wide table from folder key to cancel flag, guarded by one mutex. claim_build
 * enters a folder and hands out the slot, cancel_build sets the flag that the slot reads, and the
 * slot's destructor removes the entry. A cancelled folder thus stays claimed until its build lets
 * the slot go.
 */
#include "commands/index/running_builds.h"

#include <map>
#include <memory>
#include <mutex>
#include <system_error>

namespace commands {
namespace {

struct RunningBuilds {
  std::mutex mutex;
  std::map<std::string, CancelFlag> flags;
};

RunningBuilds& running() {
  static RunningBuilds builds;
  return builds;
}

std::string folder_key(const std::filesystem::path& root) {
  std::error_code ec;
  // Resolves links in the part of the path that exists, so a link and its target share a key; on
  // an error the path is tidied as text only.
  auto resolved = std::filesystem::weakly_canonical(root, ec);
  if (ec) resolved = root.lexically_normal();
  std::string key = resolved.string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace

BuildSlot::~BuildSlot() {
  // A moved-from slot has no key and must not free the folder. claim_build relies on this too: its
  // temporary is destroyed while the mutex is held, and locking again here would deadlock.
  if (key_.empty()) return;
  auto& builds = running();
  std::lock_guard lock(builds.mutex);
  builds.flags.erase(key_);
}

std::optional<BuildSlot> claim_build(const std::filesystem::path& root) {
  auto key = folder_key(root);
  auto& builds = running();
  std::lock_guard lock(builds.mutex);
  if (builds.flags.contains(key)) return std::nullopt;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  builds.flags.emplace(key, flag);
  return BuildSlot(std::move(key), std::move(flag));
}

bool cancel_build(const std::filesystem::path& root) {
  auto& builds = running();
  std::lock_guard lock(builds.mutex);
  auto it = builds.flags.find(folder_key(root));
  if (it == builds.flags.end()) return false;
  it->second->store(true);
  return true;
}

}  // namespace commands
