/*
 * Answers an icon request from the cache or, on a miss, by running the helper program. A run
 * becomes a `CachedIcon` whether it worked or not, holding either a data URL or an error text, and
 * is stored before it is turned into the caller's result. A missing helper is the one failure that
 * returns without being stored.
 */
#include "commands/icons/file_icon.h"

#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "commands/icons/icon_cache.h"
#include "commands/icons/icon_cache_key.h"
#include "common/base64.h"
#include "common/text.h"
#include "platform/child_process.h"
#include "platform/executable.h"
#include "platform/file_status.h"

namespace commands {
namespace {

bool readable_status(const std::filesystem::path& path) { return platform::file_status(path.string(), true).ok(); }

using get_file_icon_macos::CACHE;
using get_file_icon_macos::CachedIcon;

// The log line gets the trimmed text, while the answer keeps the helper's text as it came.
CachedIcon icon_failure(const std::string& path, const std::string& helper_text) {
  fmt::print(stderr, "[iconpeek] helper error for '{}': {}\n", path, common::trim_white_space(helper_text));
  return CachedIcon{false, "iconpeek error: " + helper_text};
}

// One helper run, turned into the answer to cache.
CachedIcon run_iconpeek(const std::filesystem::path& tool, const std::string& path, std::uint32_t size,
                        std::chrono::milliseconds limit) {
  auto ran = platform::run_child({tool.string(), path, std::to_string(size)}, limit);
  if (!ran) {
    const std::string reason = ran.error().message();
    fmt::print(stderr, "[iconpeek] exec failed: {} (tool={})\n", reason, common::path_text(tool));
    return CachedIcon{false, "iconpeek exec failed: " + reason};
  }
  const platform::ChildOutcome& outcome = ran.value();
  // Checked before the exit status, so a helper that ran too long is reported as such and not by
  // its error output. Dividing by 1000.0 keeps fractions: 1500 ms reads "1.5 seconds", 10000 ms
  // reads "10 seconds".
  if (outcome.timed_out) {
    return icon_failure(path, fmt::format("did not finish within {:g} seconds", limit.count() / 1000.0));
  }
  if (!outcome.succeeded()) return icon_failure(path, common::lossy_utf8(outcome.err));
  return CachedIcon{true, "data:image/png;base64," + common::base64_encode(outcome.out)};
}

}  // namespace

std::optional<std::filesystem::path> iconpeek_tool_path(app::AppHandle& app) {
  const std::filesystem::path relative = std::filesystem::path("bin") / "iconpeek";
  // The resource folder wins; the copy beside the executable is considered only when this one
  // cannot be resolved or its status cannot be read.
  if (auto resource = app.resolve_resource(relative); resource && readable_status(*resource)) return resource;
  if (auto dir = platform::executable_dir(); dir && readable_status(*dir / relative)) return *dir / relative;
  return std::nullopt;
}

error::AppResult<std::string> get_file_icon(app::AppHandle& app, const std::string& path,
                                            std::optional<std::uint32_t> size, std::chrono::milliseconds limit) {
  // Settled before the key is built, so a request without a size and one naming the default share
  // an entry.
  const std::uint32_t pixels = size.value_or(kDefaultIconSize);
  const std::string key = icon_cache_key(path, pixels);
  std::optional<CachedIcon> answer = CACHE.find(key);
  if (!answer) {
    const auto tool = iconpeek_tool_path(app);
    // Nothing is stored here, so the next request for this key looks for the helper again.
    if (!tool) return error::err(error::AppError::Other("iconpeek helper not found"));
    answer = run_iconpeek(*tool, path, pixels, limit);
    CACHE.store(key, *answer);
  }
  if (!answer->ok) return error::err(error::AppError::Other(answer->text));
  return answer->text;
}

}  // namespace commands
