// The libzip source an archive is written through: the bytes go to a descriptor the caller
// opened (a `platform::ReplacementFile`), so libzip never creates, renames or removes a file by
// name. It reads as an empty file, so the archive opened on it starts empty. Writes are gathered
// up to 1 MiB before they reach the descriptor; all have reached it once libzip commits.
#pragma once

#include <zip.h>

namespace commands {

// A new source writing at `fd`, borrowed: it must stay open until the source is freed. On
// failure nothing, with `error` set.
zip_source_t* archive_output_source(int fd, zip_error_t* error);

}  // namespace commands
