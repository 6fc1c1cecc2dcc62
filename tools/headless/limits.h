// Bounds of the headless host's input.
#pragma once

#include <cstddef>

namespace headless {

// A request line longer than this is refused unread; the host goes on with the next line.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{64} << 20;

}  // namespace headless
