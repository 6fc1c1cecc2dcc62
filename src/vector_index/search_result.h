// What the hybrid search returns, and one element of a ranked list of a single method.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vector_index {

struct SearchResult {
  std::string file_path;                     // as stored in the index
  std::optional<std::uint32_t> chunk_index;  // none: the file's metadata row
  float score = 0;                           // fused; larger is better
  std::optional<std::string> snippet;
};

// A vector hit (similarity, no preview), a MATCH hit (full-text rank) or a substring hit (1.0).
struct ChunkHit {
  std::string file_path;
  std::optional<std::uint32_t> chunk_index;  // none for a stored index below 0
  float score = 0;
  std::optional<std::string> preview;
};

}  // namespace vector_index
