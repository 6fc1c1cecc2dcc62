// The error code of a failed system call.
#pragma once

#include <cerrno>
#include <system_error>

namespace platform {

// `e` (by default the current errno) in the generic category, whose texts are strerror's.
inline std::error_code errno_code(int e = errno) { return {e, std::generic_category()}; }

}  // namespace platform
