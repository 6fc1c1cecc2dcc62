// Between UTF-8 text and arrays of Unicode characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text_extract {

// The characters of UTF-8 text; invalid sequences become U+FFFD.
std::u32string to_chars(std::string_view utf8);

// Appends one character as UTF-8.
void append_char(std::string& out, char32_t c);

// Appends characters as UTF-8.
std::string from_chars(std::u32string_view chars);

}  // namespace text_extract
