// The libzip source an archive is read through: the bytes come from a file the seam opened (a
// `platform::RegularFile`, whose reads the seam may fail), so libzip never opens a file by name
// nor reads a descriptor behind the seam. The archive's length is the file's when the source
// is made.
#pragma once

#include <zip.h>

#include "platform/regular_file.h"

namespace commands {

// A new source reading `file`, which it owns from now on (also when it fails). On failure
// nothing, with `error` set.
zip_source_t* archive_input_source(platform::RegularFile file, zip_error_t* error);

}  // namespace commands
