#pragma once
// Bounds on what a tokenizer.json may ask of us. The file comes from the network, so it is read
// as hostile: each bound sits far above the multilingual-e5 tokenizer (17 MB, nesting depth 6,
// about 750,000 JSON values, one Sequence of two normalizers, added tokens of a few bytes).

#include <cstddef>

namespace vector_index::tokenizer_limits {

inline constexpr std::size_t kFileBytes = 64u << 20;   // the whole file
inline constexpr std::size_t kJsonDepth = 64;          // arrays and objects inside each other
inline constexpr std::size_t kJsonValues = 4'000'000;  // values and keys in the whole file
inline constexpr std::size_t kSequenceDepth = 8;       // Sequence components inside each other
inline constexpr std::size_t kSequenceSteps = 64;      // components of one stage, all levels counted
inline constexpr std::size_t kAddedTokenBytes = 1024;  // the content of one added token
inline constexpr std::size_t kPatternBytes = 1024;     // a Replace pattern (String or Regex)
inline constexpr std::size_t kInsertedBytes = 256;     // Replace content, Prepend text
inline constexpr std::size_t kPaddedLength = 65'536;   // padding's Fixed length and pad_to_multiple_of

// Normalized text may grow (a character's compatibility form, a replacement) but not without end:
// at most this many times the text plus a constant.
inline constexpr std::size_t kNormalizedGrowth = 16;
inline constexpr std::size_t kNormalizedSlack = 4096;
inline constexpr std::size_t normalized_limit(std::size_t text_bytes) {
  return text_bytes * kNormalizedGrowth + kNormalizedSlack;
}

// Work of one regex search: backtracking steps per byte of text searched, plus a constant.
inline constexpr unsigned long kRegexStepsPerByte = 64;
inline constexpr unsigned long kRegexStepsSlack = 100'000;

// What parsing a stage has used so far of the bounds on nesting and components.
struct ParseBudget {
  std::size_t depth = 0;
  std::size_t steps = 0;
};

}  // namespace vector_index::tokenizer_limits
