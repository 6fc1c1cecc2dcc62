// The stop words of the keyword splitter, in the order they are cut (a shorter word listed
// before a longer one that contains it cuts first).
#pragma once

#include <span>
#include <string_view>

namespace text_util {

// Chinese, English, Japanese, Korean, German, Spanish, French; all lower case.
std::span<const std::string_view> stop_words();

}  // namespace text_util
