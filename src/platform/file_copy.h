// Copying the contents of one open file into another, holes kept as holes.
#pragma once

#include <sys/types.h>

#include <system_error>

#include "platform/regular_file.h"
#include "platform/replacement_file.h"

namespace platform {

// Copies the regular file `in`, which reported `size` bytes, into the new empty file `out`.
// Only the data ranges (SEEK_DATA/SEEK_HOLE) are copied, in the kernel where it can
// (copy_file_range), else by reading and writing; holes stay holes and `out` ends at the size
// of `in`. A file that reports size 0 is read to its end, at most kUnsizedReadLimit bytes.
// Each piece is a read of `in` and a write of `out`, asked of their seam first.
std::error_code copy_file_contents(RegularFile& in, ReplacementFile& out, off_t size);

}  // namespace platform
