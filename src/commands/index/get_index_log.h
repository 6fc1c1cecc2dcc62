// Command `get_index_log` (async): the last lines of a root's build log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "error/result.h"
#include "platform/file_ops_fwd.h"

namespace commands {

inline constexpr const char* kIndexLogName = ".sorvanta_index.log";
inline constexpr std::size_t kIndexLogTailLines = 200;
inline constexpr std::uint64_t kIndexLogReadLimit = 1 << 20;  // of a longer log only its end is read

// The last 200 lines joined by "\n" ("" when there is no log), taken from the last MiB of the
// log. The log is read only as a regular file of the folder, never through a link. Error:
// "Failed to read index log: {}" (also for text that is not UTF-8, a link, a FIFO or a device).
// The log is read through `files`.
error::Result<std::string, std::string> get_index_log(const std::string& root, platform::FileSystem& files);

}  // namespace commands
