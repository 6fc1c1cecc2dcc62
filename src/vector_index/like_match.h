// SQLite's LIKE without ESCAPE, as its built-in function answers it: `%` any run of characters,
// `_` one character, ASCII letters alike in either case, every other character compared as
// SQLite reads it; both texts end at their first NUL. The readers of an index use it in place
// of the built-in one, which walks a text character by character: a pattern that is one run of
// literal characters between two `%` (the substring scan's) is found with a byte search.
#pragma once

#include <string_view>

namespace vector_index {

// True when `text` is LIKE `pattern`.
bool like_matches(std::string_view pattern, std::string_view text);

}  // namespace vector_index
