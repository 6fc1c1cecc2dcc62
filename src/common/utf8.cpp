/*
 * Reads and writes UTF-8 by hand. Everything that reads forward goes through step, which checks
 * one character against its lead byte's rules and reports how many bytes to move on; since that is
 * at least one, the loops always end. append is the reverse, and encode repeats it for each
 * character.
 */
#include "common/utf8.h"

namespace common::utf8 {
namespace {

constexpr std::string_view kReplacementText = "\xEF\xBF\xBD";

// How a lead byte starts a well-formed character: the continuation bytes it needs, the range
// its first continuation byte must lie in (overlong forms, surrogates and values past U+10FFFF
// left out) and its own bits of the value. `need` 0 for a byte that starts none.
struct Lead {
  std::size_t need = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t bits = 0;
};

// C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so they start
// nothing, like stray continuation bytes. E0 needs A0 or more next, as less would encode a value
// below U+0800; ED stops at 9F because A0 would begin the surrogates.
Lead lead_of(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {1, 0x80, 0xBF, c & 0x1Fu};
  if (c >= 0xE0 && c <= 0xEF) {
    return {2, static_cast<unsigned char>(c == 0xE0 ? 0xA0 : 0x80), static_cast<unsigned char>(c == 0xED ? 0x9F : 0xBF),
            c & 0x0Fu};
  }
  if (c >= 0xF0 && c <= 0xF4) {
    return {3, static_cast<unsigned char>(c == 0xF0 ? 0x90 : 0x80), static_cast<unsigned char>(c == 0xF4 ? 0x8F : 0xBF),
            c & 0x07u};
  }
  return {};
}

// Calls `f(step, position)` for each character of `text`.
template <class F>
void each_step(std::string_view text, Invalid rule, F&& f) {
  for (std::size_t i = 0; i < text.size();) {
    const Step s = step(text, i, rule);
    f(s, i);
    i += s.length;
  }
}

}  // namespace

Step step(std::string_view text, std::size_t pos, Invalid rule) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  if (byte(0) < 0x80) return {byte(0), 1, true};
  const Lead lead = lead_of(byte(0));
  if (lead.need == 0) return {kReplacement, 1, false};
  char32_t value = lead.bits;
  for (std::size_t k = 1; k <= lead.need; ++k) {
    // The size test must come first, as byte(k) does not check its index; a sequence cut off by
    // the end of the text fails here.
    const bool fits = pos + k < text.size() && byte(k) >= (k == 1 ? lead.low : 0x80) &&
                      byte(k) <= (k == 1 ? lead.high : 0xBF);
    // For E2 82 41 the failure is at k = 2: ReplaceSubpart takes E2 82 as one piece,
    // ReplaceEachByte takes E2 alone and the next step then reads 82 as another.
    if (!fits) return {kReplacement, rule == Invalid::ReplaceSubpart ? k : 1, false};
    // E2 82 AC starts with bits 2, then becomes 0x82 and finally 0x20AC.
    value = (value << 6) | (byte(k) & 0x3Fu);
  }
  return {value, lead.need + 1, true};
}

// pos must be above floor, or pos - 1 could wrap around.
std::size_t previous_start(std::string_view text, std::size_t pos, std::size_t floor) {
  std::size_t at = pos - 1;
  while (at > floor && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

std::string to_valid(std::string_view text, Invalid rule) {
  std::string out;
  out.reserve(text.size());
  each_step(text, rule,
            [&](const Step& s, std::size_t i) { out.append(s.valid ? text.substr(i, s.length) : kReplacementText); });
  return out;
}

bool is_valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Step s = step(text, i, Invalid::ReplaceSubpart);
    // Tests the flag and not the value, since U+FFFD may be well-formed text itself.
    if (!s.valid) return false;
    i += s.length;
  }
  return true;
}

std::u32string decode(std::string_view text, Invalid rule) {
  std::u32string chars;
  // An upper bound, as each step takes at least one byte.
  chars.reserve(text.size());
  each_step(text, rule, [&](const Step& s, std::size_t) { chars.push_back(s.value); });
  return chars;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC is split into 2, 2 and 0x2C, giving E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string encode(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) append(out, c);
  return out;
}

}  // namespace common::utf8
