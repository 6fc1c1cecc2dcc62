// The build log of one root: `.sorvanta_index.log` in the folder, each line prefixed with the
// local time, every line also on standard error. Any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/file_ops_fwd.h"
#include "platform/seam_file.h"

namespace commands {

// "2026-03-05 14:07:09.042" for the current local time.
std::string local_log_time();

class IndexBuildLog {
 public:
  // Opens the log for appending (created when missing), never through a link and never
  // waiting on a FIFO; when that fails, says so on standard error and writes there only.
  IndexBuildLog(const std::filesystem::path& root, platform::FileSystem& files);
  IndexBuildLog(const IndexBuildLog&) = delete;
  IndexBuildLog& operator=(const IndexBuildLog&) = delete;

  void line(std::string_view message);

 private:
  std::mutex mutex_;
  platform::WritableFile file_;
};

}  // namespace commands
