// Command `restore_from_trash` (async, on the blocking pool): moving an item of the trash back
// to where it came from.
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands::trash_native {

// Moves the item at `trash_path` (or, when that is gone, the first item of its trash folder
// whose name begins with the name's stem, has its extension and whose info file gives
// `original_path` as its origin) to `original_path`, creating the missing folders above it,
// then drops its info file and its journal record (`record_of`: the one the listing showed).
// Once the item is back the answer is success: a record that cannot be dropped (the journal
// busy or unwritable) is reported on the log.
// Nothing at `original_path` is ever replaced or merged into. A folder on another file system
// is copied, then removed from the trash; a file whose rename fails is copied, then removed.
// Errors:
//   "IO error: {}"                                        a path that names no one item (`refuse_path`)
//   "Not found: {}"                                       the item is no longer in the trash (`trash_path`)
//   "Original path unknown (not deleted by Sorvanta)"     `original_path` is empty
//   "Already exists: {}"                                  something stands at `original_path`
//   "IO error: {}", the folder copy's own text            folders, rename, copy, removal
error::AppResult<error::Unit> restore_from_trash(const std::string& trash_path, const std::string& original_path,
                                                 platform::FileSystem& files);

}  // namespace commands::trash_native
