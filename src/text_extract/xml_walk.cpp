/*
 * Scans markup by position over decoded characters, without building a tree or checking that it is
 * well formed. `xml_text` keeps what lies between tags, while `xps_text` looks only at one
 * attribute's values. Both hand each "&" to `parse_entity` and continue from the position it
 * returns, which is always past the "&", so the scans move forward even on broken input.
 */
#include "text_extract/xml_walk.h"

#include <algorithm>
#include <cstdint>

#include <unicode/uchar.h>

#include "common/text.h"
#include "common/utf8.h"

namespace text_extract {
namespace {

// Room enough for the longest plain numeric form, "#x10FFFF", at 8 bytes.
constexpr std::size_t kMaxEntityNameBytes = 12;

std::size_t utf8_length(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

// `substr` shortens at the end of the text, so a pattern that would run past it compares unequal.
// `i` must not exceed the size, or `substr` throws.
bool starts_at(std::u32string_view chars, std::size_t i, std::u32string_view pattern) {
  return chars.substr(i, pattern.size()) == pattern;
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

// "+"? digits, as a 32-bit unsigned value.
std::optional<std::uint32_t> parse_number(std::u32string_view digits, unsigned base) {
  if (!digits.empty() && digits.front() == U'+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char32_t c : digits) {
    unsigned digit;
    if (c >= U'0' && c <= U'9') {
      digit = c - U'0';
    } else if (base == 16 && c >= U'a' && c <= U'f') {
      digit = c - U'a' + 10;
    } else if (base == 16 && c >= U'A' && c <= U'F') {
      digit = c - U'A' + 10;
    } else {
      return std::nullopt;
    }
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // Tested after each digit, so the value carried into the next step fits 32 bits and the 64-bit
    // product cannot overflow.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<std::string> decode_reference(std::u32string_view name) {
  if (name == U"lt") return "<";
  if (name == U"gt") return ">";
  if (name == U"amp") return "&";
  if (name == U"quot") return "\"";
  if (name == U"apos") return "'";
  if (name.empty() || name.front() != U'#') return std::nullopt;
  const bool hex = name.size() >= 2 && (name[1] == U'x' || name[1] == U'X');
  const auto value = hex ? parse_number(name.substr(2), 16) : parse_number(name.substr(1), 10);
  // Surrogates and values above 0x10FFFF are not characters and have no UTF-8 form.
  if (!value || *value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
  std::string text;
  common::append_utf8(text, static_cast<char32_t>(*value));
  return text;
}

// Appends `text` while `out` is below the entry limit.
void append_limited(std::string& out, std::string_view text) {
  if (out.size() < kMaxEntryTextBytes) out.append(text);
}

void append_char_limited(std::string& out, char32_t c) {
  if (out.size() < kMaxEntryTextBytes) common::append_utf8(out, c);
}

}  // namespace

// For "&lt;" at 0 the scan stops at the ";" at 3 and returns "<" with position 4. The name limit
// keeps the look-ahead short when a bare "&" has no ";" near it; the caller then reads the
// following characters as ordinary text.
std::pair<std::string, std::size_t> parse_entity(std::u32string_view chars, std::size_t start) {
  const std::pair<std::string, std::size_t> failed{"&", start + 1};
  std::size_t i = start + 1;
  std::size_t name_bytes = 0;
  while (true) {
    if (i >= chars.size()) return failed;
    if (chars[i] == U';') break;
    if (name_bytes >= kMaxEntityNameBytes) return failed;
    name_bytes += utf8_length(chars[i]);
    ++i;
  }
  auto text = decode_reference(chars.substr(start + 1, i - start - 1));
  if (!text) return failed;
  return {std::move(*text), i + 1};
}

std::optional<std::size_t> find_seq(std::u32string_view chars, std::size_t start, std::string_view pattern) {
  const std::u32string wanted = common::utf8::decode(pattern, common::utf8::Invalid::ReplaceSubpart);
  if (wanted.size() > chars.size()) return std::nullopt;
  // A `start` past the end fails this test at once and gives nothing, which `xps_text` relies on
  // after an unterminated value.
  for (std::size_t i = start; i + wanted.size() <= chars.size(); ++i) {
    if (starts_at(chars, i, wanted)) return i;
  }
  return std::nullopt;
}

std::string xml_text(std::u32string_view chars) {
  std::string out;
  out.reserve(std::min(chars.size(), kMaxEntryTextBytes) / 2 + 16);
  std::size_t i = 0;
  while (i < chars.size()) {
    const char32_t c = chars[i];
    // The CDATA and comment tests must stay ahead of the plain "<" test. As a tag, "<!-- a > b
    // -->" would end at its first ">" and leak " b -->" into the text.
    if (c == U'&') {
      auto [text, next] = parse_entity(chars, i);
      append_limited(out, text);
      i = next;
    } else if (starts_at(chars, i, U"<![CDATA[")) {
      // 9 is the length of the opening mark. References inside stay as they are: "a&lt;b" is
      // copied unchanged. A section without its end mark runs to the end of the text.
      const std::size_t body = i + 9;
      const auto end = find_seq(chars, body, "]]>");
      const std::size_t stop = end.value_or(chars.size());
      for (std::size_t k = body; k < stop && out.size() < kMaxEntryTextBytes; ++k) common::append_utf8(out, chars[k]);
      i = end ? *end + 3 : chars.size();
    } else if (starts_at(chars, i, U"<!--")) {
      // The search starts after the 4 opening characters, so their dashes cannot serve as the
      // closing ones.
      const auto end = find_seq(chars, i + 4, "-->");
      i = end ? *end + 3 : chars.size();
    } else if (c == U'<') {
      const auto close = chars.find(U'>', i + 1);
      // A tag that never closes ends the walk, keeping the text gathered so far.
      if (close == std::u32string_view::npos) break;
      i = close + 1;
    } else {
      append_char_limited(out, c);
      ++i;
    }
  }
  return out;
}

std::string xps_text(std::u32string_view chars) {
  std::string out;
  std::size_t i = 0;
  while (const auto found = find_seq(chars, i, "UnicodeString")) {
    // 13 is the length of "UnicodeString"; white space may stand on both sides of the "=".
    std::size_t j = *found + 13;
    while (j < chars.size() && is_white_space(chars[j])) ++j;
    bool ok = j < chars.size() && chars[j] == U'=';
    if (ok) {
      ++j;
      while (j < chars.size() && is_white_space(chars[j])) ++j;
      ok = j < chars.size() && (chars[j] == U'"' || chars[j] == U'\'');
    }
    if (!ok) {
      // The name stood without a quoted value, so the search resumes one character further on.
      i = *found + 1;
      continue;
    }
    // Only the same quote closes the value, so an apostrophe inside double quotes is kept.
    const char32_t quote = chars[j++];
    std::string value;
    while (j < chars.size() && chars[j] != quote) {
      if (chars[j] == U'&') {
        auto [text, next] = parse_entity(chars, j);
        value += text;
        j = next;
      } else {
        common::append_utf8(value, chars[j++]);
      }
    }
    if (!common::trim_white_space(value).empty()) {
      out += value;
      out += '\n';
    }
    // `j` is at the closing quote, or at the end of the text if there was none.
    i = j + 1;
  }
  return out;
}

}  // namespace text_extract
