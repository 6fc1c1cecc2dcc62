// Command `get_file_info` (async, on a worker): one item's entry for the file browser.
#pragma once

#include <string>

#include "services/file_entry.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Body of `get_file_info` (async): the entry for `path` unchanged, links followed (a link
// to a folder is a folder); not filtered. Error: "IO error: {}".
error::AppResult<FileEntry> get_file_info(const std::string& path, platform::FileSystem& files);

}  // namespace commands
