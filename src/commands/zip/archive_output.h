// The libzip source an archive is written through: the bytes go to a file the caller made (a
// `platform::ReplacementFile`, whose writes the seam may fail), so libzip never creates,
// renames or removes a file by name. It reads as an empty file, so the archive opened on it
// starts empty. Writes are gathered up to 1 MiB before they reach the file; all have reached
// it once libzip commits.
#pragma once

#include <zip.h>

#include "platform/replacement_file.h"

namespace commands {

// A new source writing to `file`, borrowed: it must stay where it is, open, until the source is
// freed. On failure nothing, with `error` set.
zip_source_t* archive_output_source(platform::ReplacementFile& file, zip_error_t* error);

}  // namespace commands
