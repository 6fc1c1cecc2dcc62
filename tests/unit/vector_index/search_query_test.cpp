// The pure pieces of the hybrid search: query parts, full-text and substring patterns, the
// fusion term and the file-name bonus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector_index/search_query.h"

namespace {

using namespace vector_index;
using PartList = std::vector<std::string>;

TEST(SearchQuery, PartsSplitTrimDedupAndCap) {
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
  EXPECT_EQ(fts_phrase("say \"hi\""), "\"say  hi \"");
  EXPECT_EQ(fts_phrase(") OR ("), "\") OR (\"");
  EXPECT_EQ(fts_any_of({"budget", "plan", "2024"}), "\"budget\" OR \"plan\" OR \"2024\"");
  EXPECT_EQ(like_pattern("5%"), "%5%");
  EXPECT_EQ(like_pattern("a_"), "%a %");
  EXPECT_EQ(like_pattern("%%"), "%%");
}

TEST(SearchQuery, FusionTermAndNameBonus) {
  EXPECT_FLOAT_EQ(rrf_term(0), 1.0f / 61);
  EXPECT_FLOAT_EQ(rrf_term(2), 1.0f / 63);
  const PartList keywords = {"invoice", "2024", "march"};
  EXPECT_FLOAT_EQ(name_bonus("/docs/Invoice_March.pdf", keywords), 0.016f);
  EXPECT_FLOAT_EQ(name_bonus("C:\\docs\\invoice-2024-march.pdf", keywords), 0.02f);
  EXPECT_FLOAT_EQ(name_bonus("/invoice/notes.txt", keywords), 0.0f);  // only the name counts
  EXPECT_FLOAT_EQ(name_bonus("/x/ÜBERSICHT.txt", {"übersicht"}), 0.008f);
  EXPECT_EQ(file_name_of("plain.txt"), "plain.txt");
}

}  // namespace
