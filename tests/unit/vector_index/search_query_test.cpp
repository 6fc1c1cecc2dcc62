// The pure pieces of the hybrid search: query parts, full-text and substring patterns, the
// fusion term and the file-name bonus.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vector_index/search_query.h"

namespace {

using namespace vector_index;
using PartList = std::vector<std::string>;

TEST(SearchQuery, PartsSplitTrimDedupAndCap) {
  // Parts are trimmed before duplicates are dropped, and the comparison respects case. At most
  // three are kept. A query without a usable part comes back whole after trimming, so there is at
  // least one part, perhaps an empty one. Spaces do not separate.
  const std::vector<std::pair<std::string, PartList>> cases = {
      {"report, invoice; report", {"report", "invoice"}},
      {"a,b,c,d", {"a", "b", "c"}},
      {",,", {",,"}},
      {"   ", {""}},
      {"", {""}},
      {"合同、发票，预算；税单", {"合同", "发票", "预算"}},
      {" x | X |x", {"x", "X"}},
      {"budget plan 2024", {"budget plan 2024"}},
  };
  for (const auto& [query, parts] : cases) EXPECT_EQ(split_query_parts(query), parts) << query;
}

TEST(SearchQuery, FullTextAndSubstringPatternsNeutraliseSyntax) {
  // A double quote would end the phrase, so it becomes a space; inside the quotes, OR and brackets
  // are plain text to the full-text search.
  EXPECT_EQ(fts_phrase("say \"hi\""), "\"say  hi \"");
  EXPECT_EQ(fts_phrase(") OR ("), "\") OR (\"");
  EXPECT_EQ(fts_any_of({"budget", "plan", "2024"}), "\"budget\" OR \"plan\" OR \"2024\"");
  // A percent sign from the user is dropped and an underscore becomes a space, so neither acts as
  // a wildcard. "%%" therefore leaves just the two outer signs.
  EXPECT_EQ(like_pattern("5%"), "%5%");
  EXPECT_EQ(like_pattern("a_"), "%a %");
  EXPECT_EQ(like_pattern("%%"), "%%");
}

TEST(SearchQuery, OnlyALongWellFormedTermIsProbedByItsFirst64Characters) {
  const std::string ascii64(64, 'a');
  const std::string cjk64 = [] {
    std::string s;
    for (int i = 0; i < 64; ++i) s += "会";
    return s;
  }();
  // Exactly 64 characters give no probe, as it would equal the term. A zero byte or a broken byte
  // also rules it out. The "b" after \xff is a separate literal because the escape would otherwise
  // take it in as another hex digit.
  const struct {
    std::string term;
    std::optional<std::string> probe;
  } cases[] = {
      {"report", std::nullopt},
      {ascii64, std::nullopt},
      {ascii64 + "b", ascii64},
      {std::string(60000, 'x'), std::string(64, 'x')},
      {cjk64 + "议", cjk64},  // characters, not bytes
      {ascii64 + std::string("\0b", 2), std::nullopt},
      {ascii64 + "\xff" + "b", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto probe = phrase_probe(c.term);
    EXPECT_EQ(probe ? std::optional<std::string>(*probe) : std::nullopt, c.probe) << c.term.substr(0, 70);
  }
}

TEST(SearchQuery, EmptyMatchCoversTheScanOnlyWhenThePatternIsThePart) {
  using enum MatchForm;
  // A phrase covers the scan when its text reaches the LIKE pattern unchanged, so a percent sign,
  // underscore, quote or zero byte rules it out. For AnyKeyword the first three do no harm, but a
  // zero byte still does.
  const struct {
    std::string text;
    MatchForm form;
    bool covers;
  } cases[] = {
      {"amor perro", Phrase, true},
      {"ÜBER", Phrase, true},
      {"100%", Phrase, false},
      {"big_cat", Phrase, false},
      {"say \"hi\"", Phrase, false},
      {std::string("abc\0def", 7), Phrase, false},
      {"budget_plan 100% \"x\"", AnyKeyword, true},
      {std::string("budget plan\0 2024", 17), AnyKeyword, false},
  };
  for (const auto& c : cases) EXPECT_EQ(match_covers_like(c.text, c.form, 50000), c.covers) << c.text;
  // "%abcd%" is 6 bytes: over a limit of 5 the scan would fail, so it is not left out.
  EXPECT_TRUE(match_covers_like("abcd", Phrase, 6));
  EXPECT_FALSE(match_covers_like("abcd", Phrase, 5));
  // The whole text is measured, not one keyword: 14 bytes plus two percent signs make 16, over the
  // limit of 15.
  EXPECT_FALSE(match_covers_like("abcd efgh ijkl", AnyKeyword, 15));
}

TEST(SearchQuery, FusionTermAndNameBonus) {
  // Ranks start at zero, and the term is 1 / (61 + rank).
  EXPECT_FLOAT_EQ(rrf_term(0), 1.0f / 61);
  EXPECT_FLOAT_EQ(rrf_term(2), 1.0f / 63);
  const PartList keywords = {"invoice", "2024", "march"};
  // Each keyword found in the name adds 0.008, whatever its case, so two give 0.016. Three would
  // give 0.024, but the bonus stops at 0.02, as the next line shows with a Windows path.
  EXPECT_FLOAT_EQ(name_bonus("/docs/Invoice_March.pdf", keywords), 0.016f);
  EXPECT_FLOAT_EQ(name_bonus("C:\\docs\\invoice-2024-march.pdf", keywords), 0.02f);
  EXPECT_FLOAT_EQ(name_bonus("/invoice/notes.txt", keywords), 0.0f);  // only the name counts
  EXPECT_FLOAT_EQ(name_bonus("/x/ÜBERSICHT.txt", {"übersicht"}), 0.008f);
  EXPECT_EQ(file_name_of("plain.txt"), "plain.txt");
}

}  // namespace
