// UTF-8 one character at a time, the one place that steps through it. Bytes that do not form a
// character are read by one of two rules, which each caller names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common::utf8 {

enum class Invalid {
  // The longest start of a sequence that could still have become a character (Unicode's
  // "maximal subpart": a byte that starts none, or a lead byte with the continuation bytes that
  // fit it) is one character, read as U+FFFD. ICU's `U8_NEXT_OR_FFFD` and the WHATWG decoder.
  ReplaceSubpart,
  // Each byte of an ill-formed sequence is one character, read as U+FFFD.
  ReplaceEachByte,
};

inline constexpr char32_t kReplacement = U'\uFFFD';

struct Step {
  char32_t value;      // the character, or U+FFFD for ill-formed bytes
  std::size_t length;  // the bytes it takes, at least 1
  bool valid;          // false when `value` stands for ill-formed bytes
};

// The character that starts at byte `pos` (< text.size()), ill-formed bytes read by `rule`.
Step step(std::string_view text, std::size_t pos, Invalid rule);

// The start of the character that ends just before byte `pos` of well-formed `text`, not
// before `floor` (< pos).
std::size_t previous_start(std::string_view text, std::size_t pos, std::size_t floor = 0);

// `text` with each ill-formed piece, as `rule` cuts them, replaced by U+FFFD.
std::string to_valid(std::string_view text, Invalid rule);

// True when every byte belongs to a well-formed character.
bool is_valid(std::string_view text);

// The characters of `text`, ill-formed pieces as U+FFFD.
std::u32string decode(std::string_view text, Invalid rule);

// Appends the Unicode scalar value `c`.
void append(std::string& out, char32_t c);

// Characters as UTF-8.
std::string encode(std::u32string_view chars);

}  // namespace common::utf8
