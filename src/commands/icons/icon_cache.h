// The process-wide cache of `get_file_icon`: data URLs by cache key, kept until the process
// ends. Only successful helper runs are stored; a failure is tried again at the next request.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace commands::get_file_icon_macos {

class IconCache {
 public:
  std::optional<std::string> find(const std::string& key) const;
  // Stores or replaces the data URL for `key`.
  void store(const std::string& key, std::string data_url);
  // Forgets everything (tests).
  void clear();

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> data_urls_;
};

extern IconCache CACHE;

}  // namespace commands::get_file_icon_macos
