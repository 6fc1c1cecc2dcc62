#include "text_util/term_prefilter.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/utf8.h"

namespace text_util {
namespace {

constexpr std::size_t kStale = std::string_view::npos - 1;  // a next occurrence not yet looked up
constexpr char32_t kCombiningDot = 0x307;
constexpr char32_t kCapitalIWithDot = 0x130;  // lower-cases to "i" and a combining dot
constexpr char32_t kKelvin = 0x212A;          // lower-cases to "k"
constexpr char32_t kSigma = 0x3C3;
constexpr char32_t kFinalSigma = 0x3C2;
constexpr std::size_t kLongEnoughAsciiRun = 3;

// Bytes from the most to the least common in text; anything absent counts as rarest.
constexpr std::string_view kCommonFirst = " etaoinsrhldcu\nmfpgwyb,.vk0-1\"2'x:3j5q/()z";

// Higher is rarer. Beyond ASCII: continuation bytes and the lead bytes of Latin, Cyrillic,
// punctuation and CJK text count as common, other lead bytes as rare.
std::size_t rarity(char byte) {
  const auto unit = static_cast<unsigned char>(byte);
  if (unit >= 0x80) {
    const bool common_lead = unit == 0xC2 || unit == 0xC3 || unit == 0xD0 || unit == 0xD1 ||
                             (unit >= 0xE2 && unit <= 0xE9);
    return unit < 0xC0 || common_lead ? 20 : kCommonFirst.size() + 1;
  }
  const auto at = kCommonFirst.find(byte);
  return at == std::string_view::npos ? kCommonFirst.size() : at;
}

std::size_t rarest_byte(std::string_view needle) {
  std::size_t rare = 0;
  for (std::size_t i = 0; i < needle.size(); ++i) {
    if (rarity(needle[i]) > rarity(needle[rare])) rare = i;
  }
  return rare;
}

char ascii_upper(char byte) { return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : byte; }

bool equal_ignoring_ascii_case(const char* text, std::string_view lower) {
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != lower[i]) return false;
  }
  return true;
}

std::string utf8_of(char32_t c) {
  char out[U8_MAX_LENGTH];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(out, length, static_cast<UChar32>(c));
  return std::string(out, static_cast<std::size_t>(length));
}

// Every character whose simple lower case differs from itself, with that lower case; built once.
const std::vector<std::pair<char32_t, char32_t>>& lowering_characters() {
  static const auto table = [] {
    std::vector<std::pair<char32_t, char32_t>> out;  // (lower case, character)
    for (UChar32 x = 0; x <= 0x10FFFF; ++x) {
      const UChar32 lower = u_tolower(x);
      if (lower != x) out.emplace_back(static_cast<char32_t>(lower), static_cast<char32_t>(x));
    }
    return out;
  }();
  return table;
}

// Every character whose lower case, taken on its own, holds `c` (final sigma read as sigma). The
// full mapping differs from the simple one only for the capital I with dot.
std::vector<std::string> characters_lowering_to(char32_t c) {
  std::vector<std::string> out{utf8_of(c)};
  for (const auto& [lower, x] : lowering_characters()) {
    if (lower == c) out.push_back(utf8_of(x));
  }
  if (c == kSigma) out.push_back(utf8_of(kFinalSigma));
  if (c == kCombiningDot) out.push_back(utf8_of(kCapitalIWithDot));
  return out;
}

std::string fold_final_sigma(std::string_view text) {
  std::string out(text);
  for (std::size_t at = out.find("\xCF\x82"); at != std::string::npos; at = out.find("\xCF\x82", at + 2)) {
    out[at + 1] = '\x83';
  }
  return out;
}

// The longest run of ASCII bytes of `text` (the first of equal length).
std::string_view longest_ascii_run(std::string_view text) {
  std::string_view best;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) continue;
    if (i - start > best.size()) best = text.substr(start, i - start);
    start = i + 1;
  }
  return best;
}

// The first character of `text` beyond ASCII, preferring any other to the combining dot.
char32_t anchor_character(std::string_view text) {
  char32_t fallback = 0;
  for (std::size_t i = 0; i < text.size();) {
    const common::utf8::Step s = common::utf8::step(text, i, common::utf8::Invalid::ReplaceSubpart);
    i += s.length;
    if (!s.valid || s.value < 0x80) continue;
    if (s.value != kCombiningDot) return s.value;
    fallback = kCombiningDot;
  }
  return fallback;
}

// First occurrence of `needle` (ASCII letters in lower case) in `hay` at or after `from`, ASCII
// letters compared in either case when `any_case`: looks for the needle's byte `rare` in its
// one or two forms, then compares the rest.
std::size_t find_needle(std::string_view hay, std::string_view needle, std::size_t rare, bool any_case,
                        std::size_t from) {
  if (needle.empty()) return from < hay.size() ? from : std::string_view::npos;
  if (from > hay.size() || hay.size() - from < needle.size()) return std::string_view::npos;
  const std::size_t end = hay.size() - needle.size() + rare + 1;  // past the last place of the rare byte
  const char lower = needle[rare];
  const char upper = any_case ? ascii_upper(lower) : lower;
  auto next = [&](char byte, std::size_t at) {
    const void* hit = at < end ? std::memchr(hay.data() + at, byte, end - at) : nullptr;
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data()) : std::string_view::npos;
  };
  std::size_t next_lower = next(lower, from + rare);
  std::size_t next_upper = upper == lower ? std::string_view::npos : next(upper, from + rare);
  for (;;) {
    const std::size_t at = std::min(next_lower, next_upper);
    if (at == std::string_view::npos) return at;
    const std::size_t start = at - rare;
    const bool same = any_case ? equal_ignoring_ascii_case(hay.data() + start, needle)
                               : std::memcmp(hay.data() + start, needle.data(), needle.size()) == 0;
    if (same) return start;
    if (at == next_lower) next_lower = next(lower, at + 1);
    else next_upper = next(upper, at + 1);
  }
}

}  // namespace

TermPrefilter::TermPrefilter(std::string_view term) : term_(term) {
  const std::string wanted = fold_final_sigma(term);
  const std::string_view run = longest_ascii_run(wanted);
  ascii_mode_ = run.size() == wanted.size() || run.size() >= kLongEnoughAsciiRun;
  if (ascii_mode_) {
    folded_needle_ = std::string(run);
    // The only characters beyond ASCII whose lower case holds an ASCII letter.
    if (run.find('k') != std::string_view::npos) raw_needles_.push_back(utf8_of(kKelvin));
    if (run.find('i') != std::string_view::npos) raw_needles_.push_back(utf8_of(kCapitalIWithDot));
    rare_ = rarest_byte(run);
  } else {
    raw_needles_ = characters_lowering_to(anchor_character(wanted));
  }
  overlap_ = folded_needle_.empty() ? 0 : folded_needle_.size() - 1;
  for (const auto& needle : raw_needles_) {
    raw_rare_.push_back(rarest_byte(needle));
    overlap_ = std::max(overlap_, needle.size() - 1);
  }
}

TermPrefilter::Scan::Scan(const TermPrefilter& filter, std::string_view bytes)
    : filter_(filter), bytes_(bytes), raw_next_(filter.raw_needles_.size(), kStale) {}

std::size_t TermPrefilter::Scan::next(std::size_t from) {
  std::size_t best = std::string_view::npos;
  if (filter_.ascii_mode_) {
    if (folded_next_ == kStale || folded_next_ < from) {
      folded_next_ = find_needle(bytes_, filter_.folded_needle_, filter_.rare_, true, from);
    }
    best = folded_next_;
  }
  for (std::size_t i = 0; i < raw_next_.size(); ++i) {
    if (raw_next_[i] == kStale || raw_next_[i] < from) {
      raw_next_[i] = find_needle(bytes_, filter_.raw_needles_[i], filter_.raw_rare_[i], false, from);
    }
    best = std::min(best, raw_next_[i]);
  }
  return best;
}

}  // namespace text_util
