/*
 * Turns a query into a short list of keywords. The text is cut into tokens at separators, longer
 * tokens then have the stop words cut out of them, and the pieces left are filtered by length,
 * stop-word match and repetition. Tokens and pieces are views into the caller's text and become
 * strings once accepted. Lengths are counted in characters, while positions are byte offsets.
 */
#include "text_util/keywords.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "common/text.h"
#include "text_util/stop_words.h"

namespace text_util {
namespace {

constexpr std::size_t kCutFrom = 4;  // tokens this long or longer have stop words cut out

UChar32 next_char(std::string_view text, std::size_t& i) { return common::next_code_point(text, i); }

// The loop has no step for `i` because next_char moves it past a whole character: "合同" counts as
// 2, though it takes 6 bytes.
std::size_t char_len(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) next_char(text, i);
  return n;
}

bool is_separator(UChar32 c) {
  // A negative value is no code point, so it stays part of the token around it.
  if (c < 0) return false;
  if (u_isUWhiteSpace(c)) return true;
  // '_', '-' and '.' are among these, so "report_2024.pdf" gives "report", "2024" and "pdf".
  if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126)) return true;
  // clang-format off
  switch (c) {
    case 0x00B7:
    case 0xFF01: case 0xFF08: case 0xFF09: case 0xFF0C: case 0xFF1A: case 0xFF1B: case 0xFF1F:
    case 0xFF3B: case 0xFF3D: case 0xFF5C: case 0xFF5E:
    case 0x3001: case 0x3002: case 0x300A: case 0x300B: case 0x300C: case 0x300D: case 0x300E: case 0x300F:
    case 0x3010: case 0x3011:
    case 0x2014: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x2026:
      return true;
    default:
      return false;
  }
  // clang-format on
}

// The maximal runs of non-separator characters, in order.
std::vector<std::string_view> tokens_of(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (is_separator(next_char(text, i))) {
      // After two separators in a row `at` equals `start`, so no empty token is added.
      if (at > start) tokens.push_back(text.substr(start, at - start));
      start = i;
    }
  }
  if (text.size() > start) tokens.push_back(text.substr(start));
  return tokens;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_letter_word(std::string_view word) { return std::all_of(word.begin(), word.end(), is_ascii_letter); }
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

// Whether `word` (a lower-case letter word) stands at `i` of `text` as a whole word, any case.
bool whole_word_at(std::string_view text, std::size_t i, std::string_view word) {
  if (i + word.size() > text.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (ascii_lower(text[i + k]) != word[k]) return false;
  // Only ASCII letters block a match: "the" is found in "the合同" but not in "theory".
  const bool free_before = i == 0 || !is_ascii_letter(text[i - 1]);
  const bool free_after = i + word.size() == text.size() || !is_ascii_letter(text[i + word.size()]);
  return free_before && free_after;
}

// The start of the next occurrence of `word` in `text` from `from`, or npos.
std::size_t find_stop_word(std::string_view text, std::string_view word, bool letter_word, std::size_t from) {
  // Words with other characters match anywhere and in exact case, since Chinese or Japanese text
  // has no spaces to mark word edges. "für" falls here too.
  if (!letter_word) return text.find(word, from);
  for (std::size_t i = from; i < text.size(); ++i)
    if (whole_word_at(text, i, word)) return i;
  return std::string_view::npos;
}

// Appends to `out` the non-empty pieces of `fragment` left when every occurrence of `word` is cut.
void cut_word(std::string_view fragment, std::string_view word, std::vector<std::string_view>& out) {
  const bool letter_word = is_letter_word(word);
  std::size_t start = 0;
  for (std::size_t at = find_stop_word(fragment, word, letter_word, 0); at != std::string_view::npos;
       at = find_stop_word(fragment, word, letter_word, start)) {
    if (at > start) out.push_back(fragment.substr(start, at - start));
    start = at + word.size();
  }
  if (fragment.size() > start) out.push_back(fragment.substr(start));
}

// Each word is cut from the pieces the earlier words left, so the list order affects the result.
// With `min_len` 2, "帮我找合同" loses "帮我" and gives "找合同".
std::vector<std::string_view> fragments_of(std::string_view token, std::size_t min_len) {
  if (char_len(token) < kCutFrom) return {token};
  std::vector<std::string_view> fragments{token};
  for (const auto word : stop_words()) {
    std::vector<std::string_view> pieces;
    for (const auto fragment : fragments) cut_word(fragment, word, pieces);
    fragments = std::move(pieces);
  }
  std::erase_if(fragments, [&](std::string_view f) { return char_len(f) < min_len; });
  // With no piece long enough, the whole token is returned for the caller to judge: "please" is
  // then dropped as a stop word, while "看看这个", two stop words joined, can stay.
  if (fragments.empty()) return {token};
  return fragments;
}

bool is_stop_word(std::string_view fragment) {
  const auto words = stop_words();
  if (std::find(words.begin(), words.end(), fragment) != words.end()) return true;
  // Only ASCII case is folded, so "The" matches "the", while a fragment with other characters must
  // match as written.
  if (!is_ascii(fragment)) return false;
  const auto lowered = ascii_lowered(fragment);
  return std::find(words.begin(), words.end(), std::string_view(lowered)) != words.end();
}

}  // namespace

std::vector<std::string> split_keywords(std::string_view text, std::size_t min_len) {
  std::vector<std::string> keywords;
  for (const auto token : tokens_of(text)) {
    for (const auto fragment : fragments_of(token, min_len)) {
      // fragments_of may return a whole token without a length check, so it is made here.
      if (char_len(fragment) < min_len || is_stop_word(fragment)) continue;
      // Case counts here: "Report" and "report" are both kept.
      if (std::find(keywords.begin(), keywords.end(), fragment) != keywords.end()) continue;
      keywords.emplace_back(fragment);
      if (keywords.size() == kMaxKeywords) return keywords;
    }
  }
  return keywords;
}

}  // namespace text_util
