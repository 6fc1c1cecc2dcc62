#include "vector_index/like_match.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/utf8.h"

namespace vector_index {
namespace {

enum class Compare { Match, NoMatch, NoWildcardMatch };

// A text as SQLite reads it: up to its end or first NUL.
struct Cursor {
  const unsigned char* at;
  const unsigned char* end;
  bool done() const { return at == end; }
};

Cursor cursor_of(std::string_view text) {
  const auto* first = reinterpret_cast<const unsigned char*>(text.data());
  const auto* nul = static_cast<const unsigned char*>(std::memchr(first, 0, text.size()));
  return Cursor{first, nul ? nul : first + text.size()};
}

// The value bits a lead byte from 0xC0 up starts a character with, as SQLite's table gives them.
constexpr std::uint32_t lead_bits(std::uint32_t lead) {
  if (lead < 0xE0) return lead - 0xC0;
  if (lead < 0xF0) return lead - 0xE0;
  if (lead < 0xF8) return lead - 0xF0;
  if (lead < 0xFC) return lead - 0xF8;
  if (lead < 0xFE) return lead - 0xFC;
  return 0;
}

// One character as SQLite reads it, 0 at the end: a lead byte takes every continuation byte
// after it; overlong forms below 0x80, surrogates and U+FFFE/U+FFFF read as U+FFFD; a stray
// continuation byte is a character of its own.
std::uint32_t read_char(Cursor& s) {
  if (s.done()) return 0;
  std::uint32_t c = *s.at++;
  if (c < 0xC0) return c;
  c = lead_bits(c);
  while (!s.done() && (*s.at & 0xC0) == 0x80) c = (c << 6) + (0x3F & *s.at++);
  if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
  return c;
}

std::uint32_t ascii_lower(std::uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
std::uint32_t ascii_upper(std::uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

Compare compare(Cursor pattern, Cursor text) {
  for (std::uint32_t c; (c = read_char(pattern)) != 0;) {
    if (c == '%') {
      while ((c = read_char(pattern)) == '%' || c == '_') {
        if (c == '_' && read_char(text) == 0) return Compare::NoWildcardMatch;
      }
      if (c == 0) return Compare::Match;
      if (c < 0x80) {
        // SQLite looks for the byte itself (either case), wherever it stands.
        const unsigned char upper = static_cast<unsigned char>(ascii_upper(c));
        const unsigned char lower = static_cast<unsigned char>(ascii_lower(c));
        for (;;) {
          text.at = std::find_if(text.at, text.end, [&](unsigned char b) { return b == upper || b == lower; });
          if (text.done()) break;
          ++text.at;
          if (const auto rest = compare(pattern, text); rest != Compare::NoMatch) return rest;
        }
      } else {
        for (std::uint32_t c2; (c2 = read_char(text)) != 0;) {
          if (c2 != c) continue;
          if (const auto rest = compare(pattern, text); rest != Compare::NoMatch) return rest;
        }
      }
      return Compare::NoWildcardMatch;
    }
    const std::uint32_t c2 = read_char(text);
    if (c == c2) continue;
    if (c < 0x80 && c2 < 0x80 && ascii_lower(c) == ascii_lower(c2)) continue;
    if (c == '_' && c2 != 0) continue;
    return Compare::NoMatch;
  }
  return text.done() ? Compare::Match : Compare::NoMatch;
}

// The body of a pattern `%body%` whose body is literal: valid UTF-8 holding no `%`, `_` and
// none of U+FFFD to U+FFFF (which SQLite's reading makes of other bytes too); empty otherwise.
std::string_view literal_body(Cursor pattern) {
  const std::string_view whole(reinterpret_cast<const char*>(pattern.at),
                               static_cast<std::size_t>(pattern.end - pattern.at));
  if (whole.size() < 3 || whole.front() != '%' || whole.back() != '%') return {};
  const auto body = whole.substr(1, whole.size() - 2);
  if (body.find_first_of("%_") != std::string_view::npos || !common::utf8::is_valid(body)) return {};
  if (body.find("\xEF\xBF\xBD") != std::string_view::npos || body.find("\xEF\xBF\xBE") != std::string_view::npos ||
      body.find("\xEF\xBF\xBF") != std::string_view::npos)
    return {};
  return body;
}

bool has_ascii_letter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char b) {
    return ascii_lower(static_cast<unsigned char>(b)) != ascii_upper(static_cast<unsigned char>(b));
  });
}

// Whether `text` holds `body`, ASCII letters in either case.
bool holds(std::string_view text, std::string_view body) {
  if (!has_ascii_letter(body)) return text.find(body) != std::string_view::npos;
  const auto same = [](char a, char b) {
    return ascii_lower(static_cast<unsigned char>(a)) == ascii_lower(static_cast<unsigned char>(b));
  };
  return std::search(text.begin(), text.end(), body.begin(), body.end(), same) != text.end();
}

}  // namespace

// Why a byte search answers for `%body%`: in valid UTF-8 every character starts where SQLite's
// reading starts one and reads as itself, so the body occurs as characters exactly where its
// bytes occur, and ASCII case folding touches single bytes only. The index writes its paths
// and chunk texts as valid UTF-8 (invalid bytes replaced: `common::path_text` for paths,
// `make_work` in index_files.cpp and `select_metadata_work` in index_metadata.cpp for texts),
// which is all its readers compare; tests/integration/stored_text_test.cpp holds it.
bool like_matches(std::string_view pattern, std::string_view text) {
  const Cursor p = cursor_of(pattern);
  const Cursor t = cursor_of(text);
  if (const auto body = literal_body(p); !body.empty()) {
    return holds(std::string_view(reinterpret_cast<const char*>(t.at), static_cast<std::size_t>(t.end - t.at)), body);
  }
  return compare(p, t) == Compare::Match;
}

}  // namespace vector_index
