/*
 * Guards a string map with one mutex, which each operation holds until it returns.
 */
#include "commands/icons/icon_cache.h"

namespace commands::get_file_icon_macos {

IconCache CACHE;

std::optional<std::string> IconCache::find(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = data_urls_.find(key);
  if (it == data_urls_.end()) return std::nullopt;
  // Returns a copy, so the caller can use it after the lock is released.
  return it->second;
}

void IconCache::store(const std::string& key, std::string data_url) {
  std::lock_guard lock(mutex_);
  data_urls_.insert_or_assign(key, std::move(data_url));
}

void IconCache::clear() {
  std::lock_guard lock(mutex_);
  data_urls_.clear();
}

}  // namespace commands::get_file_icon_macos
