// Commands `create_dir`, `delete_item`, `rename_item`, `move_item`, `copy_item`: the file
// browser's direct operations on single items. Each runs as an async command and
// does its file-system work on the worker thread that runs it; nothing is shared between
// calls. Paths are used exactly as received and answered as text (invalid UTF-8 becomes
// U+FFFD). No operation ever replaces, truncates or merges into an item already at its target.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops.h"

namespace commands {

// Creates the folder with every missing parent; a folder already there is success.
// "IO error: {}" for anything in the way or any other failure.
error::AppResult<error::Unit> create_dir(const std::string& path,
                                         platform::FileSystem& files = platform::host_file_system());

// Deletes a file, or a folder with everything in it, permanently. A link is removed itself,
// never what it leads to, also when written "link/". "invalid path" for a path without a last
// name ("/", ".", "a/.."); "IO error: {}" (a missing path: the system's no-such-file text).
error::AppResult<error::Unit> delete_item(const std::string& path,
                                          platform::FileSystem& files = platform::host_file_system());

// Renames `old_path` within its folder to `new_name` and answers the new path. A name equal to
// the current one changes nothing. "invalid path" when `new_name` is not one plain name (empty,
// ".", "..", or holding "/"); "IO error: {}" otherwise, "File exists" when the name is taken.
error::AppResult<std::string> rename_item(const std::string& old_path, const std::string& new_name,
                                          platform::FileSystem& files = platform::host_file_system());

// Moves `src` into the folder `dest_dir` by renaming (no copy: another file system fails with
// the cross-device text) and answers the new path; a move to the folder it is in changes
// nothing. "invalid path" when `src` has no last name; "IO error: {}" otherwise, "File exists"
// when the name is taken in `dest_dir`.
error::AppResult<std::string> move_item(const std::string& src, const std::string& dest_dir,
                                        platform::FileSystem& files = platform::host_file_system());

// Copies the file or folder `src` (links followed) into `dest_dir` and answers the new path.
// When the name is taken there (the source's own folder included) the copy gets the first free
// name "{name} ({n})", n = 1, 2, ... Errors: "invalid path"; "Cannot copy a folder into
// itself: {}" (nothing is written); `copy_dir_recursive`'s texts for a folder; "IO error: {}".
error::AppResult<std::string> copy_item(const std::string& src, const std::string& dest_dir,
                                        platform::FileSystem& files = platform::host_file_system());

}  // namespace commands
