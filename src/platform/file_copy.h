// Copying the contents of one open file into another, holes kept as holes.
#pragma once

#include <sys/types.h>

#include <system_error>

namespace platform {

// Copies the regular file `in`, which reported `size` bytes, into the new empty file `out`.
// Only the data ranges (SEEK_DATA/SEEK_HOLE) are copied, in the kernel where it can
// (copy_file_range), else by pread/pwrite; holes stay holes and `out` ends at the size of
// `in`. A file that reports size 0 is read to its end, at most kUnsizedReadLimit bytes.
std::error_code copy_file_contents(int in, int out, off_t size);

}  // namespace platform
