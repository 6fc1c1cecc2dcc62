// Character-level text helpers for the index: characters are Unicode scalar values and
// whitespace is every character with the White_Space property. An ill-formed piece of UTF-8
// counts as one character (`common::utf8::Invalid::ReplaceSubpart`) and is never whitespace.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vector_index::chars {

// The number of characters in `text`.
std::size_t count(std::string_view text);

// The byte offset of each character's start, plus `text.size()` at the end.
std::vector<std::size_t> boundaries(std::string_view text);

// The first `n` characters (all of `text` when it is shorter).
std::string_view prefix(std::string_view text, std::size_t n);

std::string_view trim(std::string_view text);
std::string_view trim_end(std::string_view text);
bool is_blank(std::string_view text);

}  // namespace vector_index::chars
