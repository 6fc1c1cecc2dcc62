// Command `list_trash` (async, on the blocking pool: folder sizes take time): the items in the
// trash, newest first.
#pragma once

#include <vector>

#include "commands/trash/trash_records.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands::trash_native {

// Every item of the home trash's `files/` and of the volume trashes (names beginning with "."
// left out), with its size and kind from the item itself (links not followed). `name`,
// `original_path` and `deleted_at` come from the item's journal record (`record_of`); without
// one, from its info file (its original path and deletion date), else the item's own name, ""
// and its modification time. Sorted by time, newest first, stable. A trash folder that cannot
// be read lists nothing; an entry that cannot be read is left out.
// Errors: "Cannot get home directory".
error::AppResult<std::vector<TrashEntry>> list_trash(platform::FileSystem& files);

}  // namespace commands::trash_native
