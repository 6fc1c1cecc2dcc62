// The process-wide cache of `get_file_icon`: answers by cache key, kept until the process
// ends. Failed helper runs are kept too, so a folder full of one kind of file does not start
// the helper again for every entry.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace commands::get_file_icon_macos {

struct CachedIcon {
  bool ok = false;
  std::string text;  // the data URL, or the error text of the failed run

  bool operator==(const CachedIcon&) const = default;
};

class IconCache {
 public:
  std::optional<CachedIcon> find(const std::string& key) const;
  // Stores or replaces the answer for `key`.
  void store(const std::string& key, CachedIcon answer);
  // Forgets everything (tests).
  void clear();

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, CachedIcon> answers_;
};

extern IconCache CACHE;

}  // namespace commands::get_file_icon_macos
