// Command `empty_trash` (async, on the blocking pool): removing everything in the trash for good.
#pragma once

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands::trash_native {

// Removes every item of the home trash's `files/` and of the volume trashes (hidden names too)
// with its info file, and the info files left without an item; a link is removed itself, never
// what it leads to. Failures to remove are skipped. Then the journal keeps only the records of
// items still in the trash (`record_of`): those that could not be removed and those moved there
// meanwhile; it is written ("[]" when none is left) also when a trash folder cannot be read.
// Errors: "Cannot get home directory"; "IO error: {}" when the journal cannot be written.
error::AppResult<error::Unit> empty_trash(platform::FileSystem& files);

}  // namespace commands::trash_native
