// The events the page listens to; the shell forwards only these. Thread-safe.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace shell_core {

class EventSubscriptions {
 public:
  void listen(std::string_view event);
  void unlisten(std::string_view event);
  bool is_listened(std::string_view event) const;
  // Page reloads start over.
  void clear();

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> events_;
};

}  // namespace shell_core
