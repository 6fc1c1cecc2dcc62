#include "vector_index/search_query.h"

#include <algorithm>

#include "common/text.h"

namespace vector_index {
namespace {

bool is_part_separator(std::int32_t c) {
  return c == ',' || c == ';' || c == '|' || c == 0x3001 || c == 0xFF0C || c == 0xFF1B;
}

}  // namespace

std::vector<std::string> split_query_parts(std::string_view query) {
  std::vector<std::string> parts;
  const auto keep = [&](std::string_view piece) {
    const auto trimmed = common::trim_white_space(piece);
    if (trimmed.empty() || std::find(parts.begin(), parts.end(), trimmed) != parts.end()) return;
    parts.emplace_back(trimmed);
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < query.size();) {
    const std::size_t at = i;
    if (!is_part_separator(common::next_code_point(query, i))) continue;
    keep(query.substr(start, at - start));
    start = i;
  }
  keep(query.substr(start));
  if (parts.empty()) return {std::string(common::trim_white_space(query))};
  if (parts.size() > kMaxQueryParts) parts.resize(kMaxQueryParts);
  return parts;
}

std::string fts_phrase(std::string_view text) {
  std::string quoted(text);
  std::replace(quoted.begin(), quoted.end(), '"', ' ');
  return "\"" + quoted + "\"";
}

std::string fts_any_of(const std::vector<std::string>& keywords) {
  std::string query;
  for (const auto& keyword : keywords) {
    if (!query.empty()) query += " OR ";
    query += fts_phrase(keyword);
  }
  return query;
}

std::string like_pattern(std::string_view text) {
  std::string body;
  for (const char c : text) {
    if (c == '%') continue;
    body += c == '_' ? ' ' : c;
  }
  return "%" + body + "%";
}

float rrf_term(std::size_t rank) { return 1.0f / (kRrfConstant + static_cast<float>(rank) + 1.0f); }

std::string_view file_name_of(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

float name_bonus(std::string_view path, const std::vector<std::string>& keywords) {
  const auto name = common::to_lower(file_name_of(path));
  const auto matches = std::count_if(keywords.begin(), keywords.end(), [&](const std::string& keyword) {
    return name.find(common::to_lower(keyword)) != std::string::npos;
  });
  if (matches == 0) return 0.0f;
  return std::min(static_cast<float>(matches) * kNameBonusPerKeyword, kNameBonusCap);
}

}  // namespace vector_index
