// Commands `list_directory` and `get_file_info` (async, on a worker): folder listing and file
// information for the file browser.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/file_entry.h"
#include "error/app_error.h"
#include "platform/file_ops.h"

namespace commands {

// Body of `list_directory` (async; file-system work on the worker thread). Lists one folder
// (its `/System/Volumes/Data/Volumes/` form normalised to `/Volumes/`), without dot entries
// and system entries (`is_system_protected_entry`); a symbolic link is never a folder here.
// Folders first, then by lower-cased name (bytes), stable in the system's order.
// Errors: "Not found: {path as sent}" when the folder's metadata cannot be read;
// "IO error: {}" when it cannot be opened or read, or an entry's own metadata cannot be
// read (nothing partial is answered). An entry removed while the folder is read is left out.
error::AppResult<std::vector<FileEntry>> list_directory(const std::string& path,
                                                        platform::FileSystem& files = platform::host_file_system());

// Body of `get_file_info` (async): the entry for `path` unchanged, links followed (a link
// to a folder is a folder); not filtered. Error: "IO error: {}".
error::AppResult<FileEntry> get_file_info(const std::string& path,
                                          platform::FileSystem& files = platform::host_file_system());

// Seconds since the UNIX epoch of the modification time; 0 before the epoch.
std::uint64_t modified_seconds(const struct stat& st);

}  // namespace commands
