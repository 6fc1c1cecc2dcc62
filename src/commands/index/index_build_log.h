// The build log of one root: `.sorvanta_index.log` in the folder, each line prefixed with the
// local time, every line also on standard error. Any thread.
#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace commands {

// "2026-03-05 14:07:09.042" for the current local time.
std::string local_log_time();

class IndexBuildLog {
 public:
  // Opens the log for appending (created when missing); when that fails, says so on standard
  // error and writes there only.
  explicit IndexBuildLog(const std::filesystem::path& root);
  ~IndexBuildLog();
  IndexBuildLog(const IndexBuildLog&) = delete;
  IndexBuildLog& operator=(const IndexBuildLog&) = delete;

  void line(std::string_view message);

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

}  // namespace commands
