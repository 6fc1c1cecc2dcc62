/*
 * Parses the added tokens into two lists and cuts text wherever one of them occurs. Tokens marked
 * normalized have their content run through the normalizer at load, so they match in text that
 * went through it too; the others are matched in the raw text. Both kinds of split share one loop:
 * find the next match, widen it over whitespace, emit the plain text before it, then the token,
 * and go on from its end. The segments cover the input in order without gaps and are views into
 * it, so the input must outlive them.
 */
#include "vector_index/tokenizer/added_vocabulary.h"

#include <unicode/uchar.h>

#include <fmt/format.h>

#include "vector_index/tokenizer/json_fields.h"
#include "vector_index/tokenizer/limits.h"
#include "vector_index/tokenizer/normalizer.h"
#include "common/text.h"
#include "common/utf8.h"

namespace vector_index {

namespace utf8 = common::utf8;  // ill-formed bytes here read as one U+FFFD each

namespace {

// The byte range [start, stop) of one occurrence. `token` points into the searched list, so that
// list must not change while the match is in use.
struct Match {
  std::size_t start = 0;
  std::size_t stop = 0;
  const AddedToken* token = nullptr;
};

std::size_t previous_char_start(std::string_view text, std::size_t pos) { return utf8::previous_start(text, pos); }

bool is_word_char(char32_t c) { return c == U'_' || u_isalnum(static_cast<UChar32>(c)); }

// Tests the character that ends just before `pos`. At the start of the text there is none, so a
// single-word token may stand there.
bool ends_with_word_char(std::string_view text, std::size_t pos) {
  return pos > 0 &&
         is_word_char(utf8::step(text, previous_char_start(text, pos), utf8::Invalid::ReplaceEachByte).value);
}

bool starts_with_word_char(std::string_view text, std::size_t pos) {
  return pos < text.size() && is_word_char(utf8::step(text, pos, utf8::Invalid::ReplaceEachByte).value);
}

// The leftmost match at or after `from`, the longest among those starting there; single-word tokens
// inside a word do not match.
std::optional<Match> next_match(std::string_view text, std::size_t from, const std::vector<AddedToken>& tokens) {
  std::optional<Match> best;
  for (const auto& token : tokens) {
    // Only the single-word test moves this loop on to a later occurrence. For a single-word "cat"
    // in "concat cat" the hit at 3 follows "n" and is skipped, and the one at 7 is taken.
    for (std::size_t at = text.find(token.content, from); at != std::string_view::npos;
         at = text.find(token.content, at + 1)) {
      const std::size_t stop = at + token.content.size();
      // Occurrences come in rising order, so once one lies right of the best match this token
      // cannot win.
      if (best && at > best->start) break;
      if (token.single_word && (ends_with_word_char(text, at) || starts_with_word_char(text, stop))) continue;
      // Past the check above, a hit not left of the best starts at the same byte, so comparing
      // `stop` picks the longer token. On equal length the token listed first stays.
      if (!best || at < best->start || stop > best->stop) best = Match{at, stop, &token};
      break;
    }
  }
  return best;
}

void widen_over_whitespace(std::string_view text, std::size_t floor, Match& match) {
  if (match.token->lstrip) {
    while (match.start > floor) {
      const std::size_t prev = previous_char_start(text, match.start);
      if (!common::is_white_space(utf8::step(text, prev, utf8::Invalid::ReplaceEachByte).value)) break;
      match.start = prev;
    }
  }
  if (match.token->rstrip) {
    while (match.stop < text.size() &&
           common::is_white_space(utf8::step(text, match.stop, utf8::Invalid::ReplaceEachByte).value)) {
      match.stop += utf8::step(text, match.stop, utf8::Invalid::ReplaceEachByte).length;
    }
  }
}

TokResult<AddedToken> parse_token(const nlohmann::json& item) {
  constexpr std::string_view where = "added token";
  const auto* id = find_field(item, "id");
  if (!id || !id->is_number_unsigned()) return tok_error("added token without a valid \"id\"");
  auto content = string_field(item, "content", where);
  if (!content) return tok_error(content.error());
  if (content.value().empty()) return tok_error("added token " + brief(*id) + " has empty content");
  if (content.value().size() > tokenizer_limits::kAddedTokenBytes) {
    return tok_error(
        fmt::format("added token {} is longer than {} bytes", brief(*id), tokenizer_limits::kAddedTokenBytes));
  }
  AddedToken token{id->get<std::uint32_t>(), content.value()};
  for (auto [key, flag] : {std::pair{"single_word", &token.single_word}, std::pair{"lstrip", &token.lstrip},
                           std::pair{"rstrip", &token.rstrip}, std::pair{"normalized", &token.normalized}}) {
    auto value = bool_field(item, key, where, false);
    if (!value) return tok_error(value.error());
    *flag = value.value();
  }
  return token;
}

}  // namespace

TokResult<AddedVocabulary> AddedVocabulary::from_json(const nlohmann::json* list, const Normalizer* normalizer) {
  AddedVocabulary vocabulary;
  if (!list) return vocabulary;
  if (!list->is_array()) return tok_error("\"added_tokens\" is not a list");
  for (const auto& item : *list) {
    auto token = parse_token(item);
    if (!token) return tok_error(token.error());
    AddedToken added = std::move(token).value();
    if (added.normalized && normalizer) {
      // Text to be encoded has its ill-formed bytes replaced in the same way before it is split,
      // so content and text stay comparable.
      const std::string valid = utf8::to_valid(added.content, utf8::Invalid::ReplaceEachByte);
      auto normalized = normalizer->normalize(valid, tokenizer_limits::normalized_limit(valid.size()));
      if (!normalized) return tok_error("added token " + std::to_string(added.id) + ": " + normalized.error());
      added.content = std::move(normalized).value();
      // An empty content would match at every position with zero width, and `split` would stop
      // advancing. The token is dropped from both lists, so `token_to_id` does not find it either.
      if (added.content.empty()) continue;
    }
    (added.normalized ? vocabulary.normalized_ : vocabulary.raw_).push_back(std::move(added));
  }
  return vocabulary;
}

// Raw tokens are looked up first. Normalized ones are compared in their normalized form, not as
// the file spells them.
std::optional<std::uint32_t> AddedVocabulary::token_to_id(std::string_view content) const {
  for (const auto* tokens : {&raw_, &normalized_}) {
    for (const auto& token : *tokens) {
      if (token.content == content) return token.id;
    }
  }
  return std::nullopt;
}

// With the token "<s>", the text "a<s>b" gives "a" at offset 0, "<s>" with its id at 1 and "b" at
// 4. Empty text gives no segments.
std::vector<TextSegment> AddedVocabulary::split(std::string_view text, const std::vector<AddedToken>& tokens) {
  std::vector<TextSegment> segments;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto match = tokens.empty() ? std::nullopt : next_match(text, pos, tokens);
    if (!match) break;
    widen_over_whitespace(text, pos, *match);
    // A token right at `pos` has no plain text before it, so no empty segment is emitted.
    if (match->start > pos) segments.push_back({text.substr(pos, match->start - pos), std::nullopt, pos});
    segments.push_back({text.substr(match->start, match->stop - match->start), match->token->id, match->start});
    pos = match->stop;
  }
  if (pos < text.size()) segments.push_back({text.substr(pos), std::nullopt, pos});
  return segments;
}

}  // namespace vector_index
