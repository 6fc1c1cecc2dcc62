// Command `list_directory` (async, on a worker): the file browser's folder listing.
#pragma once

#include <string>
#include <vector>

#include "common/json_write.h"
#include "error/app_error.h"
#include "services/file_entry.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Body of `list_directory` (async; file-system work on the worker thread). Lists one folder
// (its `/System/Volumes/Data/Volumes/` form normalised to `/Volumes/`), without dot entries
// and system entries (`is_system_protected_entry`); a symbolic link is never a folder here.
// Folders first, then by lower-cased name (bytes), stable in the system's order.
// Errors: "Not found: {path as sent}" when the folder's metadata cannot be read;
// "IO error: {}" when it cannot be opened or read, or an entry's own metadata cannot be
// read (nothing partial is answered). An entry removed while the folder is read is left out.
// The answer is the entries' JSON text (`common::to_json_text` of `list_directory_entries`),
// written over a packed form of the entries in one buffer of the text's exact length: at its
// peak about one text's worth of memory, never the entries and the text side by side.
error::AppResult<common::JsonText> list_directory(const std::string& path, platform::FileSystem& files);

// The same listing in columns, for a page that rebuilds the entries from it (a fraction of the
// text): {"folder": the folder's text ending in "/", "rows": [five values an entry, in answer
// order: name, is_dir as 0 or 1, size, modified, the index of its kind in "kinds"], "kinds":
// [kind, ...]}. Each entry's path is "folder" followed by its name. Errors as above.
error::AppResult<common::JsonText> list_directory_columns(const std::string& path, platform::FileSystem& files);

// The same listing as entries.
error::AppResult<std::vector<FileEntry>> list_directory_entries(const std::string& path, platform::FileSystem& files);

}  // namespace commands
