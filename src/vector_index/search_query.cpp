#include "vector_index/search_query.h"

#include <algorithm>

#include "common/text.h"
#include "vector_index/chars.h"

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

// Why a term can be left out when its probe finds nothing (`VectorIndex::may_hold_phrase`). The
// trigram tokenizer reads the quoted term, as it reads a column, one character at a time (a
// lead byte with the continuation bytes after it, as SQLite's length() counts them) and makes a
// token at every character but the last two. A phrase of c characters is then c − 2 tokens that
// must stand at consecutive positions of one column, so only a column of at least c characters
// holds it, and any column that holds it also holds the phrase of its first characters (their
// tokens are the first of the same run). No row holding the probe in a column that long: no row
// matches the term. Left out of an OR of phrases, such a term changes neither the rows (it adds
// none) nor a rank: bm25 adds for each phrase its frequency in the row times a weight, and a
// frequency of 0 adds exactly 0.
std::optional<std::string_view> phrase_probe(std::string_view term) {
  if (term.find('\0') != std::string_view::npos || !common::is_valid_utf8(term)) return std::nullopt;
  const auto probe = chars::prefix(term, kProbeChars);
  if (probe.size() == term.size()) return std::nullopt;
  return probe;
}

std::string like_pattern(std::string_view text) {
  std::string body;
  for (const char c : text) {
    if (c == '%') continue;
    body += c == '_' ? ' ' : c;
  }
  return "%" + body + "%";
}

// Why an empty MATCH answers for the LIKE. The LIKE finds a row when its chunk text or path
// holds the pattern's body, ASCII letters compared without case and every other character
// exactly, up to the first NUL of either. The full-text index holds both columns of every row
// (the insert, update and delete triggers keep it with the table; the metadata rows the LIKE
// leaves out only widen the MATCH), cut by the trigram tokenizer into every three characters,
// each folded to lower case (ASCII included) one character at a time, up to the first NUL.
// A row holding a stretch equal to some text up to ASCII case therefore holds that text's
// folded trigrams at consecutive positions, and a quoted phrase of that text (three characters
// or more, no quote inside) matches the row. So:
// - Phrase: without `%`, `_` and `"` in the part, the pattern's body is the part itself and
//   the phrase is the part itself; a row the LIKE finds, the phrase matches.
// - AnyKeyword: each keyword is a stretch of the part between separators (`%`, `_` and `"`
//   are separators), at least three characters long, so removing `%` and blanking `_` leave
//   it whole in the body; a row the LIKE finds holds every keyword, and each quoted keyword
//   matches it.
// A NUL in the part cuts the LIKE's pattern short (it would find more); a pattern over the
// connection's limit makes the LIKE fail. Neither is left out.
bool match_covers_like(std::string_view text, MatchForm form, std::size_t pattern_limit) {
  if (text.find('\0') != std::string_view::npos) return false;
  if (like_pattern(text).size() > pattern_limit) return false;
  if (form == MatchForm::AnyKeyword) return true;
  return text.find_first_of("%_\"") == std::string_view::npos;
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
