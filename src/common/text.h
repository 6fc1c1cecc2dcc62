// Text helpers shared by every module: lossy UTF-8 and Unicode lower-casing. Stepping through
// UTF-8 is `common/utf8.h`'s; these read ill-formed bytes by its `Invalid::ReplaceSubpart`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The bytes as UTF-8 text; each maximal invalid sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A path as text, invalid UTF-8 replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

// Appends the Unicode scalar value `c` as UTF-8.
void append_utf8(std::string& out, char32_t c);

// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Full Unicode lower-casing (one character may become several), locale-independent.
std::string to_lower(std::string_view text);

// The character starting at byte `i` of `text`, moving `i` past it; an ill-formed piece reads
// as one character, -1.
std::int32_t next_code_point(std::string_view text, std::size_t& i);

// Whether `c` has the Unicode White_Space property.
bool is_white_space(char32_t c);

// Number of Unicode scalar values in valid UTF-8 text.
std::size_t char_count(std::string_view text);

// `text` without Unicode white space (line breaks included) at either end.
std::string_view trim_white_space(std::string_view text);

// The lines of `text`, split at '\n', each without a trailing '\r'; a final newline ends the
// last line rather than starting an empty one.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace common
