#pragma once
// Small UTF-8 helpers shared by the tokenizer's stages.

#include <cstddef>
#include <string>
#include <string_view>

namespace vector_index::utf8 {

// Length of the well-formed UTF-8 sequence at text[pos], or 0 when it is malformed or cut short.
std::size_t valid_char_length(std::string_view text, std::size_t pos);

// Byte length of the character whose lead byte is `lead`; 1 for a stray continuation byte.
// Only for text that is already well-formed.
inline std::size_t char_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// `text` with every malformed byte replaced by U+FFFD.
std::string make_valid(std::string_view text);

// Decodes the well-formed character at text[pos].
char32_t decode(std::string_view text, std::size_t pos);

// Unicode White_Space property.
bool is_whitespace(char32_t c);

}  // namespace vector_index::utf8
