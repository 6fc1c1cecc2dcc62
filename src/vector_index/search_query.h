// The pure pieces of the hybrid search: the query's parts, the full-text and substring
// patterns made from a part (the user's text never acts as syntax or wildcard), the fusion
// term and the file-name bonus.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vector_index {

inline constexpr std::size_t kMaxQueryParts = 3;
inline constexpr float kRrfConstant = 60.0f;
inline constexpr float kNameBonusPerKeyword = 0.008f;
inline constexpr float kNameBonusCap = 0.02f;

// The query cut at , ; | 、 ， ；, each piece trimmed, empty and repeated pieces dropped
// (case matters), the first three kept. No piece: the whole query trimmed (maybe empty).
std::vector<std::string> split_query_parts(std::string_view query);

// `text` with every double quote made a blank, wrapped in double quotes: one FTS5 string.
std::string fts_phrase(std::string_view text);

// The keywords quoted as phrases joined with " OR ".
std::string fts_any_of(const std::vector<std::string>& keywords);

// A full-text term longer than this many characters is looked for by its start first.
inline constexpr std::size_t kProbeChars = 64;

// The first `kProbeChars` characters of `term` (a phrase body) when it is longer, well-formed
// and free of NUL; none otherwise, and the term is then sent whole.
std::optional<std::string_view> phrase_probe(std::string_view term);

// "%{}%" around `text` with every % removed and every _ made a blank.
std::string like_pattern(std::string_view text);

// How the full-text side asked the MATCH for a part: the part as one phrase, or two or more
// of its keywords joined with OR.
enum class MatchForm { Phrase, AnyKeyword };

// True when the substring scan of `text` (the trimmed part) cannot find a row after the MATCH
// made from it in `form` found none, so the scan may be left out. `pattern_limit` is the
// longest LIKE pattern the connection accepts (a longer one fails rather than finds nothing).
bool match_covers_like(std::string_view text, MatchForm form, std::size_t pattern_limit);

// 1 / (60 + rank + 1), rank counted from 0.
float rrf_term(std::size_t rank);

// The final component of `path` after the last / or \ (the whole path when there is none).
std::string_view file_name_of(std::string_view path);

// min(c × 0.008, 0.02), c the keywords whose Unicode lower case occurs in the lower-cased
// file name of `path`; 0 when none does.
float name_bonus(std::string_view path, const std::vector<std::string>& keywords);

}  // namespace vector_index
