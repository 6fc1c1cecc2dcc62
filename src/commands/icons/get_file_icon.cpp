/*
 * Looks an icon up by its cache key and, on a miss, locates the helper, runs it and encodes its
 * output as a data URL. Status checks, the helper run and log lines go through the `files` object
 * passed in, so a caller can substitute its own. Only a successful run reaches the cache; a
 * failure goes straight back to the caller, and the next request tries again.
 */
#include "commands/icons/get_file_icon.h"

#include <fmt/format.h>

#include "commands/icons/icon_cache.h"
#include "commands/icons/icon_cache_key.h"
#include "common/base64.h"
#include "common/text.h"
#include "platform/executable.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

using get_file_icon_macos::CACHE;

// Logs and builds the error in one place for both timeouts and failed exits. Only the log line is
// trimmed, so a trailing newline from the helper stays in the returned error.
error::AppError icon_failure(platform::FileSystem& files, const std::string& path, const std::string& helper_text) {
  files.log(fmt::format("[iconpeek] helper error for '{}': {}", path, common::trim_white_space(helper_text)));
  return error::AppError::Other("iconpeek error: " + helper_text);
}

// One helper run: the data URL of its output, or why there is none.
error::AppResult<std::string> run_iconpeek(platform::FileSystem& files, const std::filesystem::path& tool,
                                           const std::string& path, std::uint32_t size,
                                           std::chrono::milliseconds limit) {
  auto ran = files.run_child({tool.string(), path, std::to_string(size)}, limit);
  // The helper could not be run at all, so there is no outcome to inspect and the message carries
  // the system's reason.
  if (!ran) {
    const std::string reason = ran.error().message();
    files.log(fmt::format("[iconpeek] exec failed: {} (tool={})", reason, common::path_text(tool)));
    return error::err(error::AppError::Other("iconpeek exec failed: " + reason));
  }
  const platform::ChildOutcome& outcome = ran.value();
  // Has to precede the exit check, or a timeout would be reported with whatever the helper had
  // written to standard error. The limit prints in seconds: 2500 ms becomes "2.5 seconds".
  if (outcome.timed_out) {
    return error::err(
        icon_failure(files, path, fmt::format("did not finish within {:g} seconds", limit.count() / 1000.0)));
  }
  if (!outcome.succeeded()) return error::err(icon_failure(files, path, common::lossy_utf8(outcome.err)));
  return "data:image/png;base64," + common::base64_encode(outcome.out);
}

}  // namespace

std::optional<std::filesystem::path> iconpeek_tool_path(runtime::AppHandle& app, platform::FileSystem& files) {
  const std::filesystem::path relative = std::filesystem::path("bin") / "iconpeek";
  // Its metadata can be read: it exists. Whether it can run shows when it is started.
  if (auto resource = app.resolve_resource(relative); resource && files.status(*resource, true)) return resource;
  if (auto dir = platform::executable_dir(); dir && files.status(*dir / relative, true)) return *dir / relative;
  return std::nullopt;
}

error::AppResult<std::string> get_file_icon(runtime::AppHandle& app, const std::string& path,
                                            std::optional<std::uint32_t> size, platform::FileSystem& files,
                                            std::chrono::milliseconds limit) {
  // The default is filled in first because the size is part of the key: no size and an explicit 32
  // must find the same entry.
  const std::uint32_t pixels = size.value_or(kDefaultIconSize);
  const std::string key = icon_cache_key(path, pixels, files);
  // A hit returns before the helper is looked up, so cached icons remain available even if the
  // helper has gone.
  if (auto cached = CACHE.find(key)) return std::move(*cached);
  const auto tool = iconpeek_tool_path(app, files);
  if (!tool) return error::err(error::AppError::Other("iconpeek helper not found"));
  auto answer = run_iconpeek(files, *tool, path, pixels, limit);
  if (answer) CACHE.store(key, answer.value());
  return answer;
}

}  // namespace commands
