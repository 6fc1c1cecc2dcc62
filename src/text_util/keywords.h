// The keywords of a free-form query in any of the program's languages: cut at white space and
// punctuation (ASCII, full-width, CJK), stop words of seven languages removed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text_util {

inline constexpr std::size_t kMaxKeywords = 8;

// At most 8 keywords in order of first appearance, spelled as in `text` (case kept), each of
// at least `min_len` characters, none a stop word, no two equal. Never fails.
std::vector<std::string> split_keywords(std::string_view text, std::size_t min_len);

}  // namespace text_util
