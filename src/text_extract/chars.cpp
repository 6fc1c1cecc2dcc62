/*
 * Decodes UTF-8 into code points with ICU's macro and encodes code points back one by one.
 */
#include "text_extract/chars.h"

#include <cstdint>

#include <unicode/utf8.h>

#include "common/text.h"

namespace text_extract {

std::u32string to_chars(std::string_view utf8) {
  std::u32string chars;
  // A character takes at least one byte, so the byte count is enough room.
  chars.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int64_t>(utf8.size());
  std::int64_t i = 0;
  while (i < length) {
    UChar32 c;
    // The macro itself moves `i` past what it read.
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    chars.push_back(static_cast<char32_t>(c));
  }
  return chars;
}

std::string from_chars(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) common::append_utf8(out, c);
  return out;
}

}  // namespace text_extract
