// Cutting an extracted text into the chunks that are embedded and stored, one vector each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vector_index {

inline constexpr std::size_t kChunkInputChars = 8000;  // only this much of a text is chunked
inline constexpr std::size_t kChunkChars = 500;        // single-chunk limit and long-line piece
inline constexpr std::size_t kChunkMinChars = 300;     // a walked chunk is emitted from this size on
inline constexpr std::size_t kMaxChunksPerFile = 32;   // 8 first, 16 spread, 8 last
inline constexpr std::size_t kChunkEdgeCount = 8;

// The chunks of `text`, in order, none empty or all whitespace. Limits count characters
// (Unicode scalar values). A text of up to 500 characters is one trimmed chunk; a longer one
// is walked line by line into chunks of at least 300 characters that overlap by one line;
// lines of 500 characters or more are cut into untrimmed pieces of 500. More than 32 chunks
// are thinned to the first 8, 16 spread evenly between, and the last 8. Pure.
std::vector<std::string> chunk_text(std::string_view text);

}  // namespace vector_index
