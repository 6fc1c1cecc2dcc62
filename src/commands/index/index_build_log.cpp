/*
 * Appends time-stamped lines to a root's log and repeats them on standard error. The file is
 * opened once, in the constructor; when that fails `file_` stays invalid, which `line` tests
 * before each write.
 */
#include "commands/index/index_build_log.h"

#include <cerrno>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "commands/index/get_index_log.h"
#include "common/text.h"
#include "platform/file_ops.h"
#include "platform/regular_file.h"

namespace commands {

std::string local_log_time() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  // strftime knows no milliseconds, so they are added afterwards with three digits: 42 becomes
  // ".042".
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return fmt::format("{}.{:03}", text, millis);
}

IndexBuildLog::IndexBuildLog(const std::filesystem::path& root, platform::FileSystem& files) {
  auto opened = files.open_for_writing(root / kIndexLogName, platform::WriteMode::AppendOrCreate);
  if (!opened) {
    fmt::print(stderr, "Cannot open index log: {}\n", opened.error().message());
    return;
  }
  file_ = std::move(opened).value();
}

void IndexBuildLog::line(std::string_view message) {
  const std::string text = fmt::format("[{}] {}\n", local_log_time(), message);
  // The time is taken before the lock, so lines of several threads stay whole but can stand
  // slightly out of time order.
  std::lock_guard lock(mutex_);
  if (file_.valid()) (void)file_.write(text);  // a failed write is ignored
  fmt::print(stderr, "{}\n", common::trim_white_space(text));
}

}  // namespace commands
