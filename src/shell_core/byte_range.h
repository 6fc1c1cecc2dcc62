// Byte ranges of the local-file protocol (one range per request; media players ask for one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell_core {

struct ByteRange {
  std::uint64_t first = 0;  // inclusive
  std::uint64_t last = 0;   // inclusive
  std::uint64_t length() const { return last - first + 1; }
  bool operator==(const ByteRange&) const = default;
};

enum class RangeKind {
  Whole,          // no usable Range header: answer 200 with the whole file
  Partial,        // answer 206 with `range`
  Unsatisfiable,  // answer 416 with "bytes */{size}"
};

struct RangeAnswer {
  RangeKind kind = RangeKind::Whole;
  ByteRange range;
};

// Reads a Range header against a file of `size` bytes: "bytes=a-b", "bytes=a-" and
// "bytes=-n". Several ranges, other units and malformed text are ignored (whole file); a
// range that starts past the end is unsatisfiable; `last` is clamped to the end.
// A bounded range longer than `max_chunk` is cut to `max_chunk` bytes from its start.
RangeAnswer answer_range(std::optional<std::string_view> header, std::uint64_t size, std::uint64_t max_chunk);

// "bytes {first}-{last}/{size}".
std::string content_range(const ByteRange& range, std::uint64_t size);

}  // namespace shell_core
