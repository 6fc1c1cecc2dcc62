// Natural order of names: runs of ASCII digits compare by number.
#pragma once

#include <compare>
#include <string_view>

namespace text_extract {

// Characters by code point, digit runs by value with leading zeros ignored ("a01" == "a1").
std::strong_ordering natural_cmp(std::string_view a, std::string_view b);

}  // namespace text_extract
