// Command `decompress` (async, on the worker that runs it): the extraction of a plain ZIP
// archive into a folder.
#pragma once

#include <string>

#include "commands/zip/extract_archive.h"
#include "error/app_error.h"
#include "platform/file_ops.h"

namespace commands {

// Extracts the archive `path` into `dest_dir` (created with its parents once the archive's
// directory has been read) and answers `dest_dir`. "IO error: {}" when the archive cannot be
// opened, its declared content does not fit in the free space there, or anything cannot be
// written; "Parse error: {}" for a file that is not an archive, an entry that cannot be opened
// or read, or an archive beyond `limits`.
error::AppResult<std::string> decompress(const std::string& path, const std::string& dest_dir,
                                         platform::FileSystem& files, const ExtractLimits& limits = {});

}  // namespace commands
