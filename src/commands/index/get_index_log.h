// Command `get_index_log` (async): the last lines of a root's build log.
#pragma once

#include <cstddef>
#include <string>

#include "error/result.h"

namespace commands {

inline constexpr const char* kIndexLogName = ".sorvanta_index.log";
inline constexpr std::size_t kIndexLogTailLines = 200;

// The last 200 lines joined by "\n" ("" when there is no log). Error: "Failed to read index log: {}"
// (also for text that is not UTF-8).
error::Result<std::string, std::string> get_index_log(const std::string& root);

}  // namespace commands
