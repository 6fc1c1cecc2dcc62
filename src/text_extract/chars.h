// Between UTF-8 text and arrays of Unicode characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text_extract {

// The characters of UTF-8 text; invalid sequences become U+FFFD.
std::u32string to_chars(std::string_view utf8);

// Characters as UTF-8.
std::string from_chars(std::u32string_view chars);

}  // namespace text_extract
