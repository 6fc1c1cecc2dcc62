/*
 * Walks UTF-8 text one character at a time, so that counts and cuts do not fall inside a
 * multi-byte sequence. `count`, `boundaries`, `prefix` and `trim_end` share one stepping function
 * that advances a byte index.
 */
#include "vector_index/chars.h"

#include "common/text.h"
#include "common/utf8.h"

namespace vector_index::chars {
namespace {

namespace utf8 = common::utf8;

// The character at byte `i`, moving `i` past it.
utf8::Step next(std::string_view text, std::size_t& i) {
  const utf8::Step s = utf8::step(text, i, utf8::Invalid::ReplaceSubpart);
  i += s.length;
  return s;
}

// The validity test comes first, so an ill-formed piece is not a space whatever value its step
// carries.
bool is_space(const utf8::Step& s) { return s.valid && common::is_white_space(s.value); }

}  // namespace

std::size_t count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) next(text, i);
  return n;
}

std::vector<std::size_t> boundaries(std::string_view text) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < text.size();) {
    out.push_back(i);
    next(text, i);
  }
  // The closing entry lets a caller take character k as the bytes from entry k to entry k + 1:
  // "aé" gives 0, 1, 3, and an empty text gives just 0.
  out.push_back(text.size());
  return out;
}

std::string_view prefix(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < text.size(); ++k) next(text, i);
  return text.substr(0, i);
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = 0;  // just after the last non-space character
  for (std::size_t i = 0; i < text.size();) {
    // `next` has already moved `i` past the character, so `end` lands just behind it.
    if (!is_space(next(text, i))) end = i;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return common::trim_white_space(text); }

bool is_blank(std::string_view text) { return trim(text).empty(); }

}  // namespace vector_index::chars
