// Command `compress` (async, on the blocking pool): a plain ZIP archive of files and folders;
// and the opening of an archive for reading that `decompress` and `decrypt_zip` share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "services/make_folders.h"
#include "commands/zip/extract_archive.h"
#include "commands/zip/zip_writer.h"
#include "error/app_error.h"
#include "platform/file_ops.h"

namespace commands {

// Writes `dest` holding the contents of each selected folder (folder by folder), then each
// selected file under its bare name; answers `dest`. Paths that are neither (or name nothing)
// are left out; with nothing left the archive is empty (22 bytes). Runs on the blocking pool.
// "No files selected" for an empty list; "IO error: {}" when a selected path's status cannot be
// read for another reason, when a selected file cannot be read or is a pseudo file of
// the kernel (checked on the data-parallel pool before the archive is created), when `dest`
// cannot be created or is not a regular file (a FIFO is never opened), or for any entry the
// writer refuses or cannot write. The archive is written under a hidden name beside `dest`
// and renamed over it once finished: a failed (or killed) compress leaves `dest` as it was, and
// a link at `dest` is replaced. The archive being written, the file it replaces and every name
// of the hidden temporaries' form (another write's archive) are left out of the walk.
error::AppResult<std::string> compress(const std::vector<std::string>& paths, const std::string& dest,
                                       platform::FileSystem& files);

// Adds every entry below `dir`, depth first in listing order, named by its path relative to
// `base` ("/" after folders), leaving out names of the writers' hidden temporaries; links to
// folders are followed except back into a folder being walked. "IO error: {}" for a folder that
// cannot be listed or a file that cannot be read.
error::AppResult<error::Unit> add_dir_to_zip(ZipWriter& writer, const std::filesystem::path& base,
                                             const std::filesystem::path& dir, platform::FileSystem& files);

// Opens the archive at `path` for reading, or "IO error: {}" (the system's text) / the reader's
// text through `reader_error`, also for an end record refused before libzip reads it (see
// find_central_directory); "IO error: the archive has entries whose data overlap" for an
// archive whose entries share stored bytes.
error::AppResult<ZipPtr> open_archive(const std::filesystem::path& path, platform::FileSystem& files,
                                      error::AppError (*reader_error)(std::string));

}  // namespace commands
