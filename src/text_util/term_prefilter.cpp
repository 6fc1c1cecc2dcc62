#include "text_util/term_prefilter.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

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

std::size_t rarity(char byte) {
  const auto at = kCommonFirst.find(byte);
  return at == std::string_view::npos ? kCommonFirst.size() : at;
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
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0x80) continue;
    if (static_cast<char32_t>(c) != kCombiningDot) return static_cast<char32_t>(c);
    fallback = kCombiningDot;
  }
  return fallback;
}

// First occurrence of `needle` in `hay` at or after `from`, looking for its byte `rare` first.
std::size_t find_from_rare_byte(std::string_view hay, std::string_view needle, std::size_t rare, std::size_t from) {
  if (needle.empty()) return from < hay.size() ? from : std::string_view::npos;
  if (from > hay.size() || hay.size() - from < needle.size()) return std::string_view::npos;
  const std::size_t last_start = hay.size() - needle.size();
  std::size_t at = from + rare;
  while (at <= last_start + rare) {
    const void* hit = std::memchr(hay.data() + at, needle[rare], last_start + rare - at + 1);
    if (!hit) return std::string_view::npos;
    const auto anchor = static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
    const std::size_t start = anchor - rare;
    if (std::memcmp(hay.data() + start, needle.data(), needle.size()) == 0) return start;
    at = anchor + 1;
  }
  return std::string_view::npos;
}

std::size_t find_raw(std::string_view hay, std::string_view needle, std::size_t from) {
  if (from >= hay.size()) return std::string_view::npos;
  const void* hit = ::memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data()) : std::string_view::npos;
}

}  // namespace

bool fold_ascii_letters(std::string_view in, char* out) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x80 * kOnes;
  std::uint64_t seen = 0;
  std::size_t i = 0;
  for (; i + 8 <= in.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, in.data() + i, 8);
    seen |= word;
    // Per byte below 0x80: the high bit of (b + 0x3f) is set from 'A' on, that of (b + 0x25)
    // after 'Z'; no sum carries into the next byte.
    const std::uint64_t low = word & ~kHigh;
    const std::uint64_t upper = (low + 0x3f * kOnes) & ~(low + 0x25 * kOnes) & ~word & kHigh;
    word |= upper >> 2;
    std::memcpy(out + i, &word, 8);
  }
  for (; i < in.size(); ++i) {
    const auto byte = static_cast<unsigned char>(in[i]);
    seen |= byte;
    out[i] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
  }
  return (seen & kHigh) != 0;
}

TermPrefilter::TermPrefilter(std::string_view term) : term_(term) {
  const std::string wanted = fold_final_sigma(term);
  const std::string_view run = longest_ascii_run(wanted);
  ascii_mode_ = run.size() == wanted.size() || run.size() >= kLongEnoughAsciiRun;
  if (ascii_mode_) {
    folded_needle_ = std::string(run);
    // The only characters beyond ASCII whose lower case holds an ASCII letter.
    if (run.find('k') != std::string_view::npos) raw_needles_.push_back(utf8_of(kKelvin));
    if (run.find('i') != std::string_view::npos) raw_needles_.push_back(utf8_of(kCapitalIWithDot));
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (rarity(run[i]) > rarity(run[rare_])) rare_ = i;
    }
  } else {
    raw_needles_ = characters_lowering_to(anchor_character(wanted));
  }
  overlap_ = folded_needle_.empty() ? 0 : folded_needle_.size() - 1;
  for (const auto& needle : raw_needles_) overlap_ = std::max(overlap_, needle.size() - 1);
}

TermPrefilter::Scan::Scan(const TermPrefilter& filter, std::string_view bytes, std::string& scratch)
    : filter_(filter), bytes_(bytes), raw_next_(filter.raw_needles_.size(), kStale), folded_next_(kStale) {
  if (!filter_.ascii_mode_) return;
  if (scratch.size() < bytes.size()) scratch.resize(bytes.size());
  has_non_ascii_ = fold_ascii_letters(bytes, scratch.data());
  folded_ = std::string_view(scratch.data(), bytes.size());
}

std::size_t TermPrefilter::Scan::next(std::size_t from) {
  std::size_t best = std::string_view::npos;
  if (filter_.ascii_mode_) {
    if (folded_next_ == kStale || folded_next_ < from) {
      folded_next_ = find_from_rare_byte(folded_, filter_.folded_needle_, filter_.rare_, from);
    }
    best = folded_next_;
  }
  if (!has_non_ascii_) return best;
  for (std::size_t i = 0; i < raw_next_.size(); ++i) {
    if (raw_next_[i] == kStale || raw_next_[i] < from) raw_next_[i] = find_raw(bytes_, filter_.raw_needles_[i], from);
    best = std::min(best, raw_next_[i]);
  }
  return best;
}

}  // namespace text_util
