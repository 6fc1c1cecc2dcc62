// `get_file_icon` (queued: runs on the blocking pool in the icons lane, one request at a time in
// the order delivered, never on the delivering thread): the icon the desktop shows for a path,
// as "data:image/png;base64,…", drawn by the iconpeek helper and cached by icon_cache_key.
// Errors (AppError::Other): "iconpeek helper not found", "iconpeek exec failed: {}",
// "iconpeek error: {}" (the helper's standard error, or that it ran past its limit).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// The helper holds the icons lane while it runs, so it gets a limit.
constexpr std::chrono::seconds kIconpeekTimeout{10};
constexpr std::uint32_t kDefaultIconSize = 32;

// The command's body: the cached data URL for the path's key, else a run of the helper at
// `tool` (ended at `limit`) whose data URL is cached; a failure is answered, never cached.
// `size` defaults to 32. Diagnostic lines ("[iconpeek] …") go to the seam's log.
error::AppResult<std::string> get_file_icon(const std::optional<std::filesystem::path>& tool, const std::string& path,
                                            std::optional<std::uint32_t> size, platform::FileSystem& files,
                                            std::chrono::milliseconds limit = kIconpeekTimeout);

}  // namespace commands
