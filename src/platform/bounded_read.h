// Reading whole files safely: pseudo files of the kernel are refused, and a file that
// reports size 0 (as pseudo files do) is read only up to a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <system_error>

namespace platform {

enum class ReadErrc {
  pseudo_file = 1,   // "a pseudo file of the system (/proc, /sys) is not read"
  unsized_too_long,  // "reports size 0 but does not end"
};
const std::error_category& read_category();
std::error_code make_error_code(ReadErrc e);

// Bytes read at most from a file that reports size 0 before it counts as endless.
inline constexpr std::uint64_t kUnsizedReadLimit = std::uint64_t{64} << 20;

// ReadErrc::pseudo_file when the open file `fd` lies on procfs, sysfs or another file system
// of the kernel's own (debugfs, tracefs, securityfs, configfs), whatever path led there.
std::error_code refuse_pseudo_file(int fd);

using ByteSink = std::function<std::error_code(const unsigned char* data, std::size_t size)>;

// Reads `fd` to its end in pieces, passing each to `sink` (whose error ends the read).
// When the file reported size 0, more than `unsized_limit` bytes end the read with
// ReadErrc::unsized_too_long. Retries EINTR.
std::error_code read_to_end(int fd, std::uint64_t reported_size, const ByteSink& sink,
                            std::uint64_t unsized_limit = kUnsizedReadLimit);

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::ReadErrc> : std::true_type {};
