/*
 * Converts text through ICU's UTF-16 string in two passes, measure then fill.
 */
#include "support/text_encoding.h"

#include <cstdint>

#include <unicode/unistr.h>

namespace testsupport {

std::string encode_text(const std::string& utf8, const char* charset) {
  const auto text = icu::UnicodeString::fromUTF8(utf8);
  // With no target buffer, extract just reports how many bytes are needed.
  const int32_t size = text.extract(0, text.length(), nullptr, 0, charset);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  text.extract(0, text.length(), bytes.data(), static_cast<uint32_t>(bytes.size()), charset);
  return bytes;
}

}  // namespace testsupport
