#include "commands/icons/icon_cache.h"

namespace commands::get_file_icon_macos {

IconCache CACHE;

std::optional<CachedIcon> IconCache::find(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = answers_.find(key);
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

void IconCache::store(const std::string& key, CachedIcon answer) {
  std::lock_guard lock(mutex_);
  answers_.insert_or_assign(key, std::move(answer));
}

void IconCache::clear() {
  std::lock_guard lock(mutex_);
  answers_.clear();
}

}  // namespace commands::get_file_icon_macos
