// Reading a scheme that the user describes in text: one category per segment (lines, or ","
// ";" "、" "，" "；"), each "name" or "name: keywords". Pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ai_classify {

inline constexpr std::size_t kMaxCustomCategories = 12;
inline constexpr std::size_t kMaxCustomNameChars = 30;

struct SchemeCategory {
  std::string name;                   // cleaned: no "/" or "\", single blanks, at most 30 characters
  std::vector<std::string> keywords;  // in order; duplicates of one segment kept

  bool operator==(const SchemeCategory&) const = default;
};

// The categories in the order their names first occur, at most 12. A segment splits at its
// first ":" or "："; its name part is cut to 30 characters, "/" and "\" become blanks and
// white space runs become one blank; an empty name drops the segment. Keywords split at
// blanks, ",", "/", ";", U+3000, "、", "，", "；". A repeated name adds the keywords its
// category lacks; a 13th new name is dropped.
std::vector<SchemeCategory> parse_custom_scheme(std::string_view text);

// The texts embedded for a category: its name; "{name}相关的文件：{keywords joined by 、}" (or
// "{name}相关的文件" without keywords); with keywords, the keywords joined by one blank.
std::vector<std::string> custom_prototype_texts(const SchemeCategory& category);

// The words whose presence in a file's name or text counts: the keywords, then the name.
std::vector<std::string> custom_match_words(const SchemeCategory& category);

}  // namespace ai_classify
