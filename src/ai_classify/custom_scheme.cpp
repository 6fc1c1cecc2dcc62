#include "ai_classify/custom_scheme.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "common/text.h"

namespace ai_classify {
namespace {

constexpr char32_t kCategorySeparators[] = {U'\n', U'\r', U',', U';', U'\u3001', U'\uFF0C', U'\uFF1B'};
constexpr char32_t kKeywordSeparators[] = {U' ', U',', U'/', U';', U'\u3000', U'\u3001', U'\uFF0C', U'\uFF1B'};
constexpr char32_t kColons[] = {U':', U'\uFF1A'};

template <std::size_t N>
bool is_among(std::int32_t c, const char32_t (&set)[N]) {
  return c >= 0 && std::find(std::begin(set), std::end(set), static_cast<char32_t>(c)) != std::end(set);
}

// Cuts `text` at every character `is_cut` accepts; the cut characters belong to no piece.
template <class IsCut>
std::vector<std::string_view> cut_at(std::string_view text, IsCut is_cut) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (is_cut(common::next_code_point(text, i))) {
      pieces.push_back(text.substr(start, at - start));
      start = i;
    }
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// The trimmed pieces that are not empty.
template <class IsCut>
std::vector<std::string> trimmed_parts(std::string_view text, IsCut is_cut) {
  std::vector<std::string> kept;
  for (auto piece : cut_at(text, is_cut)) {
    piece = common::trim_white_space(piece);
    if (!piece.empty()) kept.emplace_back(piece);
  }
  return kept;
}

// The first `count` characters of `text`.
std::string_view first_chars_of(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n) common::next_code_point(text, i);
  return text.substr(0, i);
}

std::string clean_category_name(std::string_view name_part) {
  std::string name(first_chars_of(name_part, kMaxCustomNameChars));
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }, ' ');
  std::string joined;
  for (const auto& word : trimmed_parts(name, [](std::int32_t c) { return c >= 0 && u_isUWhiteSpace(c); })) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

void add_scheme_segment(std::vector<SchemeCategory>& categories, std::string_view segment) {
  std::string_view name_part = segment;
  std::string_view keyword_part;
  const auto pieces = cut_at(segment, [&, seen = false](std::int32_t c) mutable {
    if (seen || !is_among(c, kColons)) return false;
    return seen = true;
  });
  if (pieces.size() == 2) {
    name_part = common::trim_white_space(pieces[0]);
    keyword_part = common::trim_white_space(pieces[1]);
  }
  std::string name = clean_category_name(name_part);
  if (name.empty()) return;
  auto keywords = trimmed_parts(keyword_part, [](std::int32_t c) { return is_among(c, kKeywordSeparators); });

  const auto same = std::find_if(categories.begin(), categories.end(),
                                 [&](const SchemeCategory& category) { return category.name == name; });
  if (same != categories.end()) {
    for (auto& keyword : keywords) {
      if (std::find(same->keywords.begin(), same->keywords.end(), keyword) == same->keywords.end()) {
        same->keywords.push_back(std::move(keyword));
      }
    }
  } else if (categories.size() < kMaxCustomCategories) {
    categories.push_back({std::move(name), std::move(keywords)});
  }
}

std::string join_words(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (const auto& word : words) {
    if (!out.empty()) out += separator;
    out += word;
  }
  return out;
}

}  // namespace

std::vector<SchemeCategory> parse_custom_scheme(std::string_view text) {
  std::vector<SchemeCategory> categories;
  const auto segments = trimmed_parts(common::trim_white_space(text),
                                      [](std::int32_t c) { return is_among(c, kCategorySeparators); });
  for (const auto& segment : segments) add_scheme_segment(categories, segment);
  return categories;
}

std::vector<std::string> custom_prototype_texts(const SchemeCategory& category) {
  if (category.keywords.empty()) return {category.name, category.name + "相关的文件"};
  return {category.name, category.name + "相关的文件：" + join_words(category.keywords, "、"),
          join_words(category.keywords, " ")};
}

std::vector<std::string> custom_match_words(const SchemeCategory& category) {
  std::vector<std::string> words = category.keywords;
  words.push_back(category.name);
  return words;
}

}  // namespace ai_classify
