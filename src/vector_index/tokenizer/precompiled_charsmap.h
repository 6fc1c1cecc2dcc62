#pragma once
// SentencePiece's precompiled character map: a darts-clone double-array trie from UTF-8
// prefixes to offsets into a block of NUL-terminated replacement strings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector_index/tokenizer/result.h"

namespace vector_index {

class PrecompiledCharsmap {
 public:
  // `blob` is the decoded map: a little-endian u32 trie size in bytes, the trie, then the strings.
  // An empty blob gives a map that changes nothing. A malformed blob is an error.
  static TokResult<PrecompiledCharsmap> from_blob(std::string_view blob);

  // Rewrites `text` (well-formed UTF-8) left to right, taking at each position the longest prefix
  // the trie knows; characters it does not know are copied.
  // None when the result would pass `max_bytes`.
  std::optional<std::string> normalize(std::string_view text, std::size_t max_bytes) const;

 private:
  struct Match {
    std::size_t length = 0;
    std::uint32_t value = 0;
  };
  Match longest_prefix(std::string_view key) const;
  std::string_view replacement(std::uint32_t offset) const;

  std::vector<std::uint32_t> units_;
  std::string strings_;
};

}  // namespace vector_index
