/*
 * Checks, repairs and decodes UTF-8 one character at a time, and classifies whitespace. make_valid
 * relies on valid_char_length to tell whole characters from bad bytes, while decode does no
 * checking of its own.
 */
#include "vector_index/tokenizer/utf8.h"

namespace vector_index::utf8 {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

// `pos` must be inside the text, since the lead byte is read before the remaining length is
// compared.
std::size_t valid_char_length(std::string_view text, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const std::size_t left = text.size() - pos;
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms of ASCII, and leads above F4 would pass U+10FFFF.
  if (lead < 0xC2 || lead > 0xF4) return 0;
  const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (left < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if (!is_continuation(at(i))) return 0;
  }
  // Overlong forms, surrogates and values above U+10FFFF.
  if (lead == 0xE0 && at(1) < 0xA0) return 0;
  if (lead == 0xED && at(1) >= 0xA0) return 0;
  if (lead == 0xF0 && at(1) < 0x90) return 0;
  if (lead == 0xF4 && at(1) >= 0x90) return 0;
  return len;
}

std::string make_valid(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t len = valid_char_length(text, pos);
    if (len == 0) {
      out += kReplacement;
      // Moving one byte keeps a good character that follows a bad lead: E2 41 becomes U+FFFD and
      // "A". A cut-off E2 82 becomes two U+FFFD.
      ++pos;
    } else {
      out.append(text, pos, len);
      pos += len;
    }
  }
  return out;
}

char32_t decode(std::string_view text, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[pos + i])); };
  const char32_t lead = at(0);
  if (lead < 0x80) return lead;
  // Each continuation byte adds six bits, so E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
  if (lead < 0xE0) return ((lead & 0x1F) << 6) | (at(1) & 0x3F);
  if (lead < 0xF0) return ((lead & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F);
  return ((lead & 0x07) << 18) | ((at(1) & 0x3F) << 12) | ((at(2) & 0x3F) << 6) | (at(3) & 0x3F);
}

bool is_whitespace(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace vector_index::utf8
