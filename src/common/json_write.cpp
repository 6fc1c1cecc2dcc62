/*
 * Turns values into JSON text appended to a string the caller owns. A value method settles the
 * comma through value_start and then appends its text, while key writes its own comma and leaves
 * after_key_ set so that the value behind the colon gets none. Strings are copied unchanged up to
 * the first character that needs care; the rest goes byte by byte through a UTF-8 state machine,
 * which ascii_json also uses to escape finished text.
 */
#include "common/json_write.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace common {
namespace {

// The UTF-8 decoder nlohmann's writer uses (Bjoern Hoehrmann's), so that invalid sequences are
// replaced at exactly the same places.
constexpr std::uint8_t kAccept = 0;
constexpr std::uint8_t kReject = 1;

// Feeds one byte to the state machine. State and codepoint carry over between calls, so a caller
// starts with kAccept, and the codepoint is complete only when kAccept comes back. A state other
// than kAccept and kReject means more bytes must follow.
std::uint8_t decode(std::uint8_t& state, std::uint32_t& codepoint, std::uint8_t byte) {
  static constexpr std::array<std::uint8_t, 400> kTable = {
      0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9,
      9, 9, 9,  9, 9, 9, 9, 9, 9, 9, 9, 9, 7, 7, 7, 7, 7, 7, 7,  7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
      7, 7, 7,  7, 7, 7, 7, 8, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
      2, 2, 10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 11, 6, 6, 6, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0, 1, 2,
      3, 5, 8,  7, 1, 1, 1, 4, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0,
      1, 0, 1,  1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 2, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1,
      1, 1, 1,  1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1, 1, 3,
      1, 1, 1,  1, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  };
  const std::uint8_t type = kTable[byte];
  // A first byte keeps only its value bits, under a mask that shrinks with its class. A later byte
  // shifts the value by six bits and adds its own six: 0x03 followed by byte 0xA9 gives 0xC0 |
  // 0x29 = 0xE9.
  codepoint = state != kAccept ? (byte & 0x3fu) | (codepoint << 6u) : (0xFFu >> type) & byte;
  // The first 256 entries class the bytes; behind them each state has a row of 16, indexed by
  // class.
  state = kTable[256u + state * 16u + type];
  return state;
}

// 0x7F is not plain because ascii_only escapes it; without ascii_only the slow path copies it
// unchanged.
bool is_plain(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

void append_escaped_codepoint(std::string& out, std::uint32_t codepoint) {
  if (codepoint <= 0xFFFF) {
    fmt::format_to(std::back_inserter(out), "\\u{:04x}", codepoint);
  } else {
    // 0xD7C0 is 0xD800 less 0x10000 >> 10, so the surrogate offset comes off in the same sum:
    // U+1F600 gives 0xD7C0 + 0x7D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    fmt::format_to(std::back_inserter(out), "\\u{:04x}\\u{:04x}", 0xD7C0u + (codepoint >> 10u),
                   0xDC00u + (codepoint & 0x3FFu));
  }
}

void append_codepoint(std::string& out, std::uint32_t codepoint, char byte, bool ascii_only) {
  switch (codepoint) {
    case 0x08: out += "\\b"; return;
    case 0x09: out += "\\t"; return;
    case 0x0A: out += "\\n"; return;
    case 0x0C: out += "\\f"; return;
    case 0x0D: out += "\\r"; return;
    case 0x22: out += "\\\""; return;
    case 0x5C: out += "\\\\"; return;
    default: break;
  }
  if (codepoint <= 0x1F || (ascii_only && codepoint >= 0x7F)) {
    append_escaped_codepoint(out, codepoint);
  } else {
    out += byte;  // the last byte of the character; the ones before it are already out
  }
}

// The slow path: nlohmann's serializer step by step.
void append_escaped(std::string& out, std::string_view s, bool ascii_only) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::uint32_t codepoint = 0;
  std::uint8_t state = kAccept;
  std::size_t after_last_accept = out.size();
  std::size_t pending = 0;  // bytes of an unfinished character
  for (std::size_t i = 0; i < s.size(); ++i) {
    switch (decode(state, codepoint, static_cast<std::uint8_t>(s[i]))) {
      case kAccept:
        append_codepoint(out, codepoint, s[i], ascii_only);
        after_last_accept = out.size();
        pending = 0;
        break;
      case kReject:
        // For E2 82 41 the 41 is rejected with two bytes pending: those two are cut off, one
        // U+FFFD replaces them and 41 is read again as 'A'. With nothing pending the byte itself
        // is the bad one, and stepping back would loop forever.
        if (pending > 0) --i;  // the byte may start the next character
        out.resize(after_last_accept);
        out += ascii_only ? std::string_view("\\ufffd") : kReplacement;
        after_last_accept = out.size();
        pending = 0;
        state = kAccept;
        break;
      default:
        // Bytes go out before the character is known to be valid, which is why a reject must cut
        // back to after_last_accept. With ascii_only nothing is written until the code point is
        // complete.
        if (!ascii_only) out += s[i];
        ++pending;
        break;
    }
  }
  if (state != kAccept) {
    out.resize(after_last_accept);
    out += ascii_only ? std::string_view("\\ufffd") : kReplacement;
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view s, bool ascii_only) {
  out += '"';
  std::size_t plain = 0;
  while (plain < s.size() && is_plain(static_cast<unsigned char>(s[plain]))) ++plain;
  out.append(s.data(), plain);
  if (plain < s.size()) append_escaped(out, s.substr(plain), ascii_only);
  out += '"';
}

std::string ascii_json(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  std::uint32_t codepoint = 0;
  std::uint8_t state = kAccept;
  for (const char c : json) {
    const auto byte = static_cast<unsigned char>(c);
    if (state == kAccept && byte < 0x7F) {
      out += c;
      continue;
    }
    if (decode(state, codepoint, byte) == kAccept) append_escaped_codepoint(out, codepoint);
  }
  return out;
}

void JsonWriter::number(std::uint64_t v) {
  value_start();
  fmt::format_to(std::back_inserter(out_), "{}", v);
}

void JsonWriter::number(std::int64_t v) {
  value_start();
  fmt::format_to(std::back_inserter(out_), "{}", v);
}

void JsonWriter::number(double v) {
  value_start();
  if (!std::isfinite(v)) {
    out_ += "null";
    return;
  }
  std::array<char, 64> buffer{};
  // to_chars needs a finite value and writes no terminating zero, so the length comes from the
  // returned end.
  char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  out_.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

// Does not call value_start itself, since null and number do; a second call would add a stray
// comma. Widened directly, 0.1f would print as 0.10000000149011612; by way of the text "0.1" it
// becomes the double 0.1.
void JsonWriter::number_f32(float v) {
  if (!std::isfinite(v)) {
    null();
    return;
  }
  const std::string shortest = fmt::format("{}", v);
  number(std::strtod(shortest.c_str(), nullptr));
}

void JsonWriter::string(std::string_view v) {
  value_start();
  append_json_string(out_, v);
}

void JsonWriter::raw(std::string_view json) {
  value_start();
  out_ += json;
}

void JsonWriter::key(std::string_view name) {
  if (!first_) out_ += ',';
  first_ = false;
  append_json_string(out_, name);
  out_ += ':';
  after_key_ = true;
}

}  // namespace common
