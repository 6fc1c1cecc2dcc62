/*
 * Rewrites text through a lookup trie read from a binary blob. from_blob splits the blob into
 * 32-bit units and one block of replacement strings. normalize then moves through the input from
 * the left, asks longest_prefix for a match at each position, and appends the string that
 * replacement finds at the matched offset. Lookups leave the loaded map unmodified.
 */
#include "vector_index/tokenizer/precompiled_charsmap.h"

#include <cstring>

#include "common/utf8.h"

namespace vector_index {

namespace utf8 = common::utf8;  // ill-formed bytes here read as one U+FFFD each

namespace {

// Fields of one darts-clone unit.
bool has_leaf(std::uint32_t unit) { return ((unit >> 8) & 1) != 0; }
std::uint32_t value_of(std::uint32_t unit) { return unit & ((1U << 31) - 1); }
// The top bit stays in the label, so a unit with that bit set equals no input byte and is never
// followed as an edge.
std::uint32_t label_of(std::uint32_t unit) { return unit & ((1U << 31) | 0xFF); }
// Bit 9 becomes a shift of 8 (512 >> 6): upper bits holding 3 give offset 768 when it is set and 3
// when it is clear.
std::uint32_t offset_of(std::uint32_t unit) { return (unit >> 10) << ((unit & (1U << 9)) >> 6); }

std::uint32_t read_u32_le(std::string_view bytes, std::size_t pos) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

}  // namespace

TokResult<PrecompiledCharsmap> PrecompiledCharsmap::from_blob(std::string_view blob) {
  PrecompiledCharsmap map;
  if (blob.empty()) return map;
  if (blob.size() < 4) return tok_error("precompiled charsmap is shorter than its header");
  const std::uint32_t trie_size = read_u32_le(blob, 0);
  if (trie_size % 4 != 0 || trie_size > blob.size() - 4 || trie_size == 0) {
    return tok_error("precompiled charsmap has an invalid trie size " + std::to_string(trie_size));
  }
  map.units_.resize(trie_size / 4);
  for (std::size_t i = 0; i < map.units_.size(); ++i) map.units_[i] = read_u32_le(blob, 4 + i * 4);
  map.strings_ = std::string(blob.substr(4 + trie_size));
  return map;
}

PrecompiledCharsmap::Match PrecompiledCharsmap::longest_prefix(std::string_view key) const {
  Match best;
  if (units_.empty()) return best;
  std::size_t node = offset_of(units_[0]);
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto label = static_cast<unsigned char>(key[i]);
    node ^= label;
    // Offsets come from the blob, so an index is checked before its unit is read.
    if (node >= units_.size()) return best;
    const std::uint32_t unit = units_[node];
    if (label_of(unit) != label) return best;
    node ^= offset_of(unit);
    // The walk goes on after recording a match, so a longer key replaces a shorter one and a later
    // mismatch still returns the last match found.
    if (has_leaf(unit)) {
      if (node >= units_.size()) return best;
      best = Match{i + 1, value_of(units_[node])};
    }
  }
  return best;
}

std::string_view PrecompiledCharsmap::replacement(std::uint32_t offset) const {
  // An offset outside the block gives an empty replacement, so normalize drops the matched prefix.
  if (offset >= strings_.size()) return {};
  const char* start = strings_.data() + offset;
  const std::size_t left = strings_.size() - offset;
  const void* nul = std::memchr(start, '\0', left);
  return {start, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : left};
}

std::optional<std::string> PrecompiledCharsmap::normalize(std::string_view text, std::size_t max_bytes) const {
  if (units_.empty()) return text.size() <= max_bytes ? std::optional(std::string(text)) : std::nullopt;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Match match = longest_prefix(text.substr(pos));
    if (match.length > 0) {
      out += replacement(match.value);
      pos += match.length;
    } else {
      const std::size_t len = utf8::step(text, pos, utf8::Invalid::ReplaceEachByte).length;
      out.append(text, pos, len);
      pos += len;
    }
    if (out.size() > max_bytes) return std::nullopt;
  }
  // The replacement strings come from the file: never pass on malformed UTF-8.
  return utf8::to_valid(out, utf8::Invalid::ReplaceEachByte);
}

}  // namespace vector_index
